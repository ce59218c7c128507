#pragma once

namespace eng {
class TypeRegistry;
/// Adds the user-interface component classes.
void registerUiTypes(TypeRegistry& registry);
}  // namespace eng
