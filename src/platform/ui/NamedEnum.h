#pragma once
// Reading a UI enum from content either as its number or as its name ("Center", "Floating").
#include <initializer_list>
#include <string>

#include "platform/reflect/FieldTraits.h"

namespace eng {

/// Sets v from an integer 0..n-1 or from one of the names (in value order); throws FieldError.
template <class E>
void readNamedEnum(const Json& j, E& v, std::initializer_list<const char*> names) {
    std::string expected;
    int i = 0;
    for (const char* n : names) {
        if (j.is_string() && j.get<std::string>() == n) return void(v = static_cast<E>(i));
        expected += (i ? ", \"" : "\"") + std::string(n) + "\"";
        ++i;
    }
    if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() < i) return void(v = static_cast<E>(j.get<int>()));
    throwWrongType(("one of " + expected + " or its number").c_str(), j);
}

}  // namespace eng
