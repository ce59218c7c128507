#pragma once

namespace eng {
class TypeRegistry;
}

namespace game {
/// Adds the menu and start-up service components.
void registerServiceTypes(eng::TypeRegistry& registry);
}  // namespace game
