/*
 * Rewrites the world rotation every frame tick, replacing any earlier turn.
 */
#include "camera/RotationFix.h"

#include "platform/core/Transform.h"

namespace game {

void RotationFix::onFrameTick() { transform().setRotation(eng::math::kIdentity); }

}  // namespace game
