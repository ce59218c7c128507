/*
 * Turns a body component's calls into work on its Bullet body, which the physics world builds and
 * owns through the shared BodyState. Calls that change motion first bring pending builds and shape
 * changes in, while velocity reads take the body as it stands. Forces and torques gather in
 * BodyState, whereas impulses and velocity changes reach Bullet at once. Without a world or a
 * built body, motion calls do nothing and velocities read as zero, though pose setters still move
 * the transform.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {

namespace {
// For reads that must not change what the next step does: the body as it stands, without
// building what is pending (a body not yet built is at rest).
btRigidBody* built(const RigidBody& b) {
    const BodyState* s = b.state();
    return s && s->rb && s->inWorld ? s->rb.get() : nullptr;
}

// May flush the world, so it can build or rebuild the body. The result comes from a fresh look at
// the state, since a pointer taken before the flush could be out of date.
btRigidBody* simulated(RigidBody& b, PhysicsWorld* w) {
    const BodyState* s = b.state();
    if (!w || !s) return nullptr;
    if (!s->rb || s->shapeDirty) w->flush();
    return built(b);
}
}  // namespace

RigidBody::RigidBody() = default;

// onDisable leaves world_ set, so a body disabled and then destroyed reaches bodyDisabled twice;
// that call must accept a body already taken out.
RigidBody::~RigidBody() {
    if (world_) world_->impl().bodyDisabled(*this);
}

void RigidBody::reflect(TypeBuilder<RigidBody>& t) {
    t.field("mass", &RigidBody::mass)
        .field("drag", &RigidBody::drag)
        .field("angularDrag", &RigidBody::angularDrag)
        .field("useGravity", &RigidBody::useGravity)
        .field("isKinematic", &RigidBody::isKinematic)
        .field("constraints", &RigidBody::constraints)
        .field("collisionDetectionMode", &RigidBody::collisionDetectionMode)
        .field("settleSpeed", &RigidBody::settleSpeed)
        .field("settleAngularSpeed", &RigidBody::settleAngularSpeed)
        .field("sleepSpeed", &RigidBody::sleepSpeed)
        .field("sleepAngularSpeed", &RigidBody::sleepAngularSpeed)
        .field("sleepDelay", &RigidBody::sleepDelay);
}

void RigidBody::onEnable() {
    world_ = engine().findSubsystem<PhysicsWorld>();
    if (world_) world_->impl().bodyEnabled(*this);
}

void RigidBody::onDisable() {
    if (world_) world_->impl().bodyDisabled(*this);
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
    btRigidBody* rb = simulated(*this, world_);
    if (!rb || isKinematic) return;
    const btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::Force:
            // Adds up across calls: 3 then 4 along one axis leaves 7 queued. The body is not woken
            // here; hasForce marks that something is waiting.
            state_->force += f;
            state_->hasForce = true;
            break;
        case ForceMode::Acceleration:
            // Queued as mass times acceleration: mass 2 and 3 units/s² give a force of 6. The
            // floor matches the least mass a body is treated as having.
            state_->force += f * std::max(mass, 1e-3f);
            state_->hasForce = true;
            break;
        case ForceMode::Impulse:
            rb->activate(true);
            rb->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            rb->activate(true);
            // Bullet's velocity setter ignores the linear factor, so it is applied here: with
            // factor (1, 0, 1), a change of (2, 5, 0) adds (2, 0, 0).
            rb->setLinearVelocity(rb->getLinearVelocity() + f * rb->getLinearFactor());
            break;
    }
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
    btRigidBody* rb = simulated(*this, world_);
    if (!rb || isKinematic) return;
    const btVector3 t = toBt(torque);
    switch (mode) {
        case ForceMode::Force:
            state_->torque += t;
            state_->hasForce = true;
            break;
        case ForceMode::Acceleration: {
            // Bullet stores the inverse inertia, so it is inverted back to turn angular
            // acceleration into torque: 0.5 on the diagonal and 3 rad/s² give 6. A singular tensor
            // has no inverse, and the request is dropped.
            btMatrix3x3 inertia = rb->getInvInertiaTensorWorld();
            if (inertia.determinant() != 0) {
                state_->torque += inertia.inverse() * t;
                state_->hasForce = true;
            }
            break;
        }
        case ForceMode::Impulse:
            rb->activate(true);
            rb->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            rb->activate(true);
            rb->setAngularVelocity(rb->getAngularVelocity() + t * rb->getAngularFactor());
            break;
    }
}

Vec3 RigidBody::velocity() const {
    const btRigidBody* rb = built(*this);
    return rb ? toVec(rb->getLinearVelocity()) : Vec3(0.0f);
}

void RigidBody::setVelocity(const Vec3& v) {
    btRigidBody* rb = simulated(*this, world_);
    if (!rb || isKinematic) return;
    rb->activate(true);
    rb->setLinearVelocity(toBt(v) * rb->getLinearFactor());
}

Vec3 RigidBody::angularVelocity() const {
    const btRigidBody* rb = built(*this);
    return rb ? toVec(rb->getAngularVelocity()) : Vec3(0.0f);
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    btRigidBody* rb = simulated(*this, world_);
    if (!rb || isKinematic) return;
    rb->activate(true);
    rb->setAngularVelocity(toBt(w) * rb->getAngularFactor());
}

Vec3 RigidBody::position() const { return transform().position(); }

Quat RigidBody::rotation() const { return transform().rotation(); }

void RigidBody::setPosition(const Vec3& p) { setPose(p, transform().rotation()); }

void RigidBody::setRotation(const Quat& r) { setPose(transform().position(), r); }

// The transform is written first, so the object moves even with no body built, and a flush set off
// by the next line already sees the new pose.
void RigidBody::setPose(const Vec3& p, const Quat& r) {
    transform().setPositionAndRotation(p, r);
    btRigidBody* rb = simulated(*this, world_);
    if (!rb) return;
    // Bullet places a body by its centre of mass. With p (0, 1, 0), no rotation and com (0, 0.5,
    // 0), the body goes to y 1.5.
    const btTransform pose = toBt(p, r) * btTransform(btQuaternion::getIdentity(), toBt(state_->com));
    rb->setWorldTransform(pose);
    // Bullet keeps this second pose for interpolation; left alone it would still hold the old
    // place.
    rb->setInterpolationWorldTransform(pose);
    rb->activate(true);
    // Taken after the write above, so the stamp stands for the pose Bullet now has.
    state_->stamp = transform().changeStamp();
    world_->impl().placeAttachedTriggers(*this);
}

void RigidBody::applyNow() {
    if (btRigidBody* rb = simulated(*this, world_)) {
        (void)rb;
        world_->impl().applyProperties(*this, false);
    }
}

void RigidBody::setKinematic(bool on) {
    isKinematic = on;
    applyNow();
}
void RigidBody::setUseGravity(bool on) {
    useGravity = on;
    applyNow();
}
void RigidBody::setConstraints(RigidbodyConstraints c) {
    constraints = c;
    applyNow();
}

// Unlike the velocity reads, this may flush the world, hence the cast. A body that is not built
// counts as awake.
bool RigidBody::isSleeping() const {
    btRigidBody* rb = simulated(const_cast<RigidBody&>(*this), world_);
    return rb && !rb->isActive();
}

void RigidBody::sleep() {
    if (btRigidBody* rb = simulated(*this, world_)) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        // Forced because Bullet's plain setter leaves a body with deactivation disabled as it is.
        rb->forceActivationState(ISLAND_SLEEPING);
    }
}

}  // namespace eng
