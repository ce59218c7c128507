/*
 * Hands the registry the ragdoll library's component classes in one call.
 */
#include "ragdoll/RagdollTypes.h"

#include "platform/reflect/TypeRegistry.h"
#include "ragdoll/Ball.h"
#include "ragdoll/BallShooter.h"
#include "ragdoll/Car.h"
#include "ragdoll/MakeCharacterBack.h"
#include "ragdoll/RagdollHelper.h"
#include "ragdoll/RagdollHelprSupport.h"
#include "ragdoll/hitter.h"

namespace game {

// Each name is a plain string beside the class, so renaming a class in C++ leaves its registered
// name unchanged until the string is edited too.
void registerRagdollTypes(eng::TypeRegistry& registry) {
    registry.add<RagdollHelper>("RagdollHelper");
    registry.add<RagdollHelprSupport>("RagdollHelprSupport");
    registry.add<Car>("Car");
    registry.add<MakeCharacterBack>("MakeCharacterBack");
    registry.add<hitter>("hitter");
    registry.add<Ball>("Ball");
    registry.add<BallShooter>("BallShooter");
}

}  // namespace game
