/*
 * Takes one follow step per late tick, working from the camera's own current yaw and height, so
 * the transform is the only state carried between frames.
 */
#include "camera/SmoothFollow.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace game {

void SmoothFollow::onLateTick() {
    eng::Transform* goal = target.tryGet();
    if (!goal) return;
    eng::Transform& self = transform();
    const float dt = static_cast<float>(engine().time().deltaTime());

    const float wantedYaw = goal->eulerAngles().y;
    const float wantedHeight = goal->position().y + height;
    float yaw = self.eulerAngles().y;
    float currentHeight = self.position().y;

    // With the default damping of 3 and a 0.02 s frame, 0.06 of the remaining angle is covered.
    yaw = eng::math::lerpAngle(yaw, wantedYaw, rotationDamping * dt);
    currentHeight = eng::math::lerp(currentHeight, wantedHeight, heightDamping * dt);

    const eng::Quat r = eng::math::euler({0.0f, yaw, 0.0f});
    eng::Vec3 p = goal->position() - (r * eng::math::kForward) * distance;
    // The yaw-only rotation leaves p at the target's own height until here.
    p.y = currentHeight;
    self.setPosition(p);
    self.lookAt(goal->position());
}

}  // namespace game
