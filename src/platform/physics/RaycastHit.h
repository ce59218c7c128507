#pragma once
// One hit of a ray query.
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace eng {

struct RaycastHit {
    Vec3 point{0.0f};
    /// Surface normal at the hit, facing the ray's origin side.
    Vec3 normal{0.0f};
    /// Distance from the ray's origin to the point.
    float distance = 0.0f;
    Ref<Collider> collider;
    /// The collider's body, empty for a static collider.
    Ref<RigidBody> rigidbody;

    /// The hit collider's object; throws NullReference when it is gone.
    GameObject& gameObject() const { return collider->gameObject(); }
    /// The hit collider's transform (not its body's); throws NullReference when it is gone.
    Transform& transform() const { return collider->transform(); }
};

}  // namespace eng
