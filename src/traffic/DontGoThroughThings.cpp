/*
 * Each physics tick compares the body's movement with the smallest half-size of its collider and,
 * when it is larger, casts a ray from the old position to the new one. onStart has to run first,
 * since it fetches both components and derives the thresholds the tick uses.
 */
#include "traffic/DontGoThroughThings.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace game {

void DontGoThroughThings::reflect(eng::TypeBuilder<DontGoThroughThings>& t) {
    t.field("layerMask", &DontGoThroughThings::layerMask).field("skinWidth", &DontGoThroughThings::skinWidth);
}

void DontGoThroughThings::onStart() {
    myBody = getComponent<eng::RigidBody>();
    myCollider = getComponent<eng::Collider>();
    if (!myBody || !myCollider) {
        // Without both there is nothing to guard: say so once and stand down.
        engine().log().warning("DontGoThroughThings on '" + gameObject().name() +
                               "': needs a rigid body and a collider on its object; the guard is off");
        setEnabled(false);
        return;
    }
    previousPosition = myBody->position();
    const eng::Vec3 e = myCollider->bounds().extents;
    minimumExtent = std::min({e.x, e.y, e.z});
    // With a half-size of 0.5 and skinWidth 0.1 this is 0.45: a pulled-back body is placed 0.45
    // before the hit point and overlaps the surface by 0.05.
    partialExtent = minimumExtent * (1.0f - skinWidth);
    sqrMinimumExtent = minimumExtent * minimumExtent;
}

void DontGoThroughThings::onPhysicsTick() {
    const eng::Vec3 m = myBody->position() - previousPosition;
    // The threshold is a square, so a strictly greater movement also means d is not zero in the
    // division below.
    if (eng::math::sqrLength(m) > sqrMinimumExtent) {
        const float d = eng::math::length(m);
        const eng::Vec3 dir = m / d;
        auto& world = engine().subsystem<eng::PhysicsWorld>();
        if (const auto hit = world.raycast(previousPosition, dir, d, layerMask)) {
            if (eng::Collider* c = hit->collider.tryGet(); c && c->isTrigger)
                c->gameObject().sendMessage("OnTriggerEnter", static_cast<eng::Component*>(&myCollider.get()));
            // The receiver may have changed the collider: look again.
            if (eng::Collider* c = hit->collider.tryGet(); c && !c->isTrigger)
                myBody->setPosition(hit->point - dir * partialExtent);
        }
    }
    // Read back from the body, so that a pull-back made above becomes the start of the next tick's
    // ray.
    previousPosition = myBody->position();
}

}  // namespace game
