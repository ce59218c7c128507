#pragma once

namespace eng {
class TypeRegistry;
}

namespace game {
/// Adds the dismount mode: its controller, the per-part scorer, the floating number and the bare
/// ragdoll switch.
void registerDismountTypes(eng::TypeRegistry& registry);
}  // namespace game
