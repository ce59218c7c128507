#pragma once
// One transform of a runner's hierarchy, with its world pose at the moment it left the ragdoll.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace game {

struct BodyPart {
    /// The bone or object this record follows.
    eng::Ref<eng::Transform> transform;
    /// World position of `transform` when the runner left the ragdoll state.
    eng::Vec3 storedPosition{0.0f};
    /// World rotation of `transform` at that moment.
    eng::Quat storedRotation{1, 0, 0, 0};
};

}  // namespace game
