#pragma once
// One argument of a Java call: a Java int, a text (passed as java.lang.String) or an object.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "platform/java/JavaObject.h"

namespace eng {

class JavaValue {
public:
    JavaValue(int32_t i) : value_(i) {}
    JavaValue(std::string s) : value_(std::move(s)) {}
    JavaValue(const char* s) : value_(std::string(s)) {}
    /// An empty object passes Java null.
    JavaValue(JavaObject o) : value_(std::move(o)) {}

    const std::variant<int32_t, std::string, JavaObject>& value() const { return value_; }

private:
    std::variant<int32_t, std::string, JavaObject> value_;
};

}  // namespace eng
