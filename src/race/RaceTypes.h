#pragma once
// The race library's component classes.

namespace eng {
class TypeRegistry;
}

namespace game {
/// Adds the race controller's classes to the registry.
void registerRaceTypes(eng::TypeRegistry& registry);
}  // namespace game
