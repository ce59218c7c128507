#pragma once

namespace eng {
class TypeRegistry;
}

namespace game {
/// Adds the presentation helpers: projected shadows, shake, smooth follow and spinners.
void registerPresentationTypes(eng::TypeRegistry& registry);
}  // namespace game
