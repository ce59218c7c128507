/*
 * Looks up and registers a component class's fields and methods by name, in lists that keep the
 * order of registration.
 */
#include "platform/core/TypeInfo.h"

#include <algorithm>

namespace eng {

const FieldInfo* TypeInfo::field(std::string_view name) const {
    for (const auto& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view name) const {
    for (const auto& m : methods_)
        if (m.name == name) return &m;
    return nullptr;
}

// A field of the same name is replaced and moves to the end; pointers from field() may dangle
// afterwards.
void TypeInfo::addField(FieldInfo f) {
    std::erase_if(fields_, [&](const FieldInfo& x) { return x.name == f.name; });
    fields_.push_back(std::move(f));
}

void TypeInfo::addMethod(MethodInfo m) {
    std::erase_if(methods_, [&](const MethodInfo& x) { return x.name == m.name; });
    methods_.push_back(std::move(m));
}

}  // namespace eng
