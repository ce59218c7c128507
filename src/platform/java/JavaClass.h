#pragma once
// A handle to a Java class found by its fully qualified name ("org.example.Thing"), held by a
// global reference. An empty handle (the class was not found, or Java is unavailable) makes every
// call a silent no-op.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/java/JavaObject.h"
#include "platform/java/JavaValue.h"

namespace eng {

class JavaClass {
public:
    JavaClass() = default;
    /// Looks the class up; a failed look-up gives an empty handle and one log line.
    explicit JavaClass(std::string_view qualifiedName);

    bool valid() const { return object_.valid(); }
    explicit operator bool() const { return valid(); }
    const std::string& name() const { return name_; }
    /// The java.lang.Class object itself.
    const JavaObject& object() const { return object_; }

    /// Calls a public static method; any result is dropped.
    void callStatic(std::string_view method, std::initializer_list<JavaValue> args = {}) const;
    /// Calls a public static method that returns an object.
    JavaObject callStaticObject(std::string_view method, std::initializer_list<JavaValue> args = {}) const;
    /// Calls a public static method that returns an integer kind.
    std::optional<int32_t> callStaticInt(std::string_view method, std::initializer_list<JavaValue> args = {}) const;
    /// Reads a public static field that holds an object.
    JavaObject getStaticObject(std::string_view field) const;
    /// Reads a public static field of an integer kind.
    std::optional<int32_t> getStaticInt(std::string_view field) const;

private:
    std::string name_;
    JavaObject object_;
};

}  // namespace eng
