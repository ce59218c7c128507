/*
 * Turns a tap into a fall and collects its score. The start attaches a scorer to each rigid body,
 * and these scorers later write to score and read scoreTextTemplate directly. A frame tick first
 * handles the tap, then the space key, then the running shove, so a new tap already pushes in its
 * own tick.
 */
#include "dismount/StairDismount.h"

#include "dismount/RagdollPartScript.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "ragdoll/RagdollHelper.h"

namespace game {

namespace {

// Input reports window positions (y down); cameras take picture pixels (y up).
eng::Vec2 pointerPixels(const eng::Engine& engine, const eng::Camera& camera, eng::Vec2 window) {
    if (const auto* renderer = engine.findSubsystem<eng::Renderer>()) return renderer->windowToPixels(window);
    // Without a renderer only y is flipped: in a picture 600 high, window y 100 becomes 500.
    return {window.x, static_cast<float>(camera.pixelHeight()) - window.y};
}

}  // namespace

void StairDismount::onStart() {
    const eng::TypeInfo* scorer = engine().types().find(typeid(RagdollPartScript));
    for (eng::RigidBody* body : gameObject().getComponentsInChildren<eng::RigidBody>()) {
        eng::GameObject& part = body->gameObject();
        // The cast holds because scorer was looked up by this very type; an unregistered type is
        // added directly instead.
        auto& added = scorer ? static_cast<RagdollPartScript&>(part.addComponent(*scorer))
                             : part.addComponent<RagdollPartScript>();
        added.mainScript = this;
    }
}

void StairDismount::onFrameTick() {
    const eng::Input& input = engine().subsystem<eng::Input>();
    if (input.pointerPressed()) {
        eng::Camera* camera = eng::Camera::main(engine());
        if (!camera) throw eng::NullReference("no main camera");
        const eng::Vec2 pixel = pointerPixels(engine(), *camera, input.pointerPosition());
        const eng::Ray ray = camera->screenPointToRay({pixel.x, pixel.y, 0.0f});
        const auto hit =
            engine().subsystem<eng::PhysicsWorld>().raycast(ray, eng::physics::kInfinity, eng::LayerMask::all());
        // Colliders without a rigid body are ignored, and a shove already running goes on.
        if (hit && hit->rigidbody) {
            gameObject().requireComponent<RagdollHelper>().ragdolled(true);
            impactTarget = hit->rigidbody;
            impact = ray.direction * 2.0f;
            // A second tap during a shove replaces its target and direction and starts the quarter
            // second again.
            impactEndTime = static_cast<float>(engine().time().time()) + 0.25f;
        }
    }
    if (input.keyPressed(eng::Key::Space)) gameObject().requireComponent<RagdollHelper>().ragdolled(false);
    // The default end time of 0 keeps the unset impactTarget from being used before the first tap.
    // The push is repeated each tick, about 15 times at 60 frames per second.
    if (static_cast<float>(engine().time().time()) < impactEndTime)
        impactTarget->addForce(impact, eng::ForceMode::VelocityChange);
}

}  // namespace game
