/*
 * Copies the template at the spawn point's pose on a frame tick that sees S pressed.
 */
#include "ragdoll/BallShooter.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace game {

void BallShooter::onFrameTick() {
    if (!engine().subsystem<eng::Input>().keyPressed(eng::Key::S)) return;
    engine().instantiate(_ball.get(), _tra->position(), _tra->rotation());
}

}  // namespace game
