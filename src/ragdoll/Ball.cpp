/*
 * Launches a body towards the world origin once, then turns a contact into a short push: the
 * contact handler stores the target, the velocity change and an end time, and the frame tick
 * applies them until that time has passed.
 */
#include "ragdoll/Ball.h"

#include "platform/core/Engine.h"
#include "ragdoll/RagdollHelper.h"

namespace game {

void Ball::onStart() {
    _rboy = gameObject().getComponent<eng::RigidBody>();
    // The negated position points at the origin, so the impulse grows with distance: from (0, 1,
    // 5) it is (0, -10, -50).
    _rboy->addForce(transform().position() * -10.0f, eng::ForceMode::Impulse);
}

void Ball::onContactBegin(const eng::Contact& contact) {
    eng::GameObject& struck = contact.gameObject.get();
    if (struck.compareTag("Plane")) return;
    auto& helper = struck.transform().root().gameObject().requireComponent<RagdollHelper>();
    helper.ragdolled(true);
    impactTarget = struck.getComponent<eng::RigidBody>();
    impact = transform().position() * -2.0f;
    impactEndTime = static_cast<float>(engine().time().time() + 0.25);
    helper.BackToNormal();
}

void Ball::onFrameTick() {
    if (engine().time().time() < impactEndTime) impactTarget->addForce(impact, eng::ForceMode::VelocityChange);
}

}  // namespace game
