#pragma once

namespace eng {
class TypeRegistry;
}

namespace game {
/// Adds the runner component classes (Player, AIPlayer).
void registerRunnerTypes(eng::TypeRegistry& registry);
}  // namespace game
