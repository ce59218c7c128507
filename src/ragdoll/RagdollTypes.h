#pragma once
// The ragdoll library's entry point for the program.
namespace eng {
class TypeRegistry;
}

namespace game {

/// Adds RagdollHelper, RagdollHelprSupport, Car, MakeCharacterBack, hitter, Ball and BallShooter.
void registerRagdollTypes(eng::TypeRegistry& registry);

}  // namespace game
