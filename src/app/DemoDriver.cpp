/*
 * Advances a progress bar each frame, then moves a figure by the stick or, while that is let go,
 * along a figure of eight around its start.
 */
#include "app/DemoDriver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"

namespace app {

void DemoDriver::onStart() {
    if (mover) home_ = mover->position();
}

void DemoDriver::onFrameTick() {
    const float dt = static_cast<float>(engine().time().deltaTime());
    if (progress) {
        float f = progress->fillAmount() + dt / std::max(fillTime, 0.1f);
        progress->setFillAmount(f >= 1.0f + 0.5f * dt ? 0.0f : f);
        if (percentLabel)
            percentLabel->text = std::to_string(static_cast<int>(progress->fillAmount() * 100 + 0.5f)) + "%";
    }
    if (!mover) return;
    eng::Vec3 step{0.0f};
    if (joystick && joystick->held()) {
        // Stick up walks away from the camera (+z), right walks right.
        step = eng::Vec3(joystick->Horizontal(), 0, joystick->Vertical()) * speed * dt;
    } else {
        stroll_ += dt * 1.1f;
        // The doubled angle on z makes the eight. At range 3.5 it reaches 2.45 on x and 1.225 on
        // z, inside the clamp below.
        eng::Vec3 goal = home_ + eng::Vec3(std::sin(stroll_) * range * 0.7f, 0, std::sin(stroll_ * 2) * range * 0.35f);
        step = goal - mover->position();
        step.y = 0;
    }
    if (eng::math::sqrLength(step) < 1e-10f) return;
    eng::Vec3 p = mover->position() + step;
    p.x = std::clamp(p.x, home_.x - range, home_.x + range);
    p.z = std::clamp(p.z, home_.z - range, home_.z + range);
    // Facing follows the step before clamping, so a figure held at the edge still turns with the
    // stick.
    mover->setPositionAndRotation(p, eng::math::lookRotation(step));
}

void registerAppTypes(eng::TypeRegistry& registry) { registry.add<DemoDriver>("DemoDriver"); }

}  // namespace app
