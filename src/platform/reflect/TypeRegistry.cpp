/*
 * Looks up classes by name or C++ type, and built-in messages by name; a miss gives nullptr, and a
 * hit points at what the registry itself holds.
 */
#include "platform/reflect/TypeRegistry.h"

namespace eng {

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeRegistry::Builtin* TypeRegistry::builtinMessage(std::string_view name) const {
    auto it = builtins_.find(name);
    return it == builtins_.end() ? nullptr : &it->second;
}

}  // namespace eng
