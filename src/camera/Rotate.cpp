/*
 * Advances its own stored angles each frame instead of reading them back from the transform.
 */
#include "camera/Rotate.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace game {

void Rotate::onStart() { angle = transform().eulerAngles(); }

void Rotate::onFrameTick() {
    // A frame of 0.02 s adds 2 degrees.
    angle.y += static_cast<float>(engine().time().deltaTime()) * 100.0f;
    transform().setEulerAngles(angle);
}

}  // namespace game
