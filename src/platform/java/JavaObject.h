#pragma once
// A handle to a Java object, held by a JNI global reference for as long as a copy of the handle
// lives. An empty handle stands for null or for an object that could not be had: every call on it
// is a silent no-op that returns an empty result.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class JavaValue;
struct JniRef;

class JavaObject {
public:
    JavaObject() = default;

    bool valid() const { return ref_ != nullptr; }
    explicit operator bool() const { return valid(); }

    /// Calls a public instance method chosen by name and arguments; any result is dropped.
    void call(std::string_view method, std::initializer_list<JavaValue> args) const;
    void call(std::string_view method) const;
    /// Calls a public instance method that returns an object.
    JavaObject callObject(std::string_view method, std::initializer_list<JavaValue> args) const;
    JavaObject callObject(std::string_view method) const;
    /// Calls a public instance method that returns an integer kind (int, short, byte, char, boolean).
    std::optional<int32_t> callInt(std::string_view method, std::initializer_list<JavaValue> args) const;
    std::optional<int32_t> callInt(std::string_view method) const;

    /// The object's text: a java.lang.String as it stands, any other object's toString().
    std::optional<std::string> text() const;
    /// Fully qualified name of the object's class (dotted), or empty.
    std::string className() const;
    /// True when both handles refer to the same Java object (two empty handles are the same).
    bool sameAs(const JavaObject& other) const;

    /// Bridge use: wraps a global reference.
    explicit JavaObject(std::shared_ptr<JniRef> ref) : ref_(std::move(ref)) {}
    const std::shared_ptr<JniRef>& ref() const { return ref_; }

private:
    std::shared_ptr<JniRef> ref_;
};

}  // namespace eng
