#pragma once
// What a component learns when a contact with another collider begins. Handles are checked: a
// party destroyed by an earlier receiver reads as empty.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace eng {

/// One point of a contact, in world space.
struct ContactPoint {
    Vec3 point{0.0f};
    /// Unit normal pointing from the other party towards this one.
    Vec3 normal{0, 1, 0};
    /// Penetration as a negative distance (0 when just touching).
    float separation = 0.0f;
};

struct Contact {
    /// The other party's object: its body's object when it has a body, else its collider's.
    Ref<GameObject> gameObject;
    /// The other party's collider.
    Ref<Collider> collider;
    /// The other party's body, empty for a static collider.
    Ref<RigidBody> rigidbody;
    /// This party's collider.
    Ref<Collider> thisCollider;
    /// Velocity of the other party minus this party's, at the first point, before the solver ran.
    Vec3 relativeVelocity{0.0f};
    /// Points of the contact (at least one).
    std::vector<ContactPoint> contacts;

    /// The other party's transform; throws NullReference when it is gone.
    Transform& transform() const { return gameObject->transform(); }
};

}  // namespace eng
