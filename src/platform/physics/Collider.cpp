/*
 * Ties a collider component to the physics world. Enabling finds the world and registers the
 * collider, disabling and destruction withdraw it, and moves of standalone colliders are passed
 * on. Bounds are computed from the transform and shape fields, without the simulation.
 */
#include "platform/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace eng {

Collider::Collider() = default;

Collider::~Collider() {
    // onDisable leaves world_ set, so colliderDisabled can run twice for one collider and must
    // tolerate that.
    if (world_) world_->impl().colliderDisabled(*this);
}

void Collider::onEnable() {
    world_ = engine().findSubsystem<PhysicsWorld>();
    if (world_) world_->impl().colliderEnabled(*this);
}

void Collider::onDisable() {
    if (world_) world_->impl().colliderDisabled(*this);
}

void Collider::transformChanged(Transform&) {
    if (world_ && state_ && state_->standaloneIndex >= 0 && !state_->body) world_->impl().standaloneChanged(*this);
}

Bounds Collider::bounds() const {
    const Transform& t = transform();
    const Vec3 scale = t.lossyScale();
    const glm::mat3 r = glm::mat3_cast(t.rotation());
    const glm::mat3 absR(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
    Bounds b;
    b.center = t.position() + t.rotation() * (center * scale);
    // Absolute rotation entries give the enclosing world box: half sizes (2, 1, 1) turned 90
    // degrees about z become (1, 2, 1).
    b.extents = absR * scaledExtents(scale);
    return b;
}

RigidBody* Collider::attachedRigidbody() const {
    if (world_ && state_) {
        // While the collider is queued its body is not settled, so the queue is flushed first and
        // state_ tested again afterwards.
        if (state_->pendingIndex >= 0) world_->flush();
        return state_ ? state_->body : nullptr;
    }
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().getComponent<RigidBody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

void Collider::refreshShape() {
    if (world_ && state_) world_->impl().colliderEnabled(*this);
}

}  // namespace eng
