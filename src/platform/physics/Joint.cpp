/*
 * Registers joints with the physics world on enabling and withdraws them on disabling or
 * destruction.
 */
#include "platform/physics/Joint.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"

namespace eng {

Joint::Joint() = default;

Joint::~Joint() {
    if (world_) world_->impl().jointDisabled(*this);
}

void Joint::onEnable() {
    world_ = engine().findSubsystem<PhysicsWorld>();
    if (world_) world_->impl().jointEnabled(*this);
}

void Joint::onDisable() {
    if (world_) world_->impl().jointDisabled(*this);
}

void Joint::refreshJoint() {
    if (!world_) return;
    // The old constraint has to go first, so that enabling starts again from the edited fields.
    world_->impl().breakJoint(*this);
    world_->impl().jointEnabled(*this);
}

}  // namespace eng
