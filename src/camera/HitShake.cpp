/*
 * Passes each strike on to a CameraShake and mirrors this object's offset from its rest into the
 * view.
 */
#include "camera/HitShake.h"

#include "camera/CameraShake.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace game {

void HitShake::reflect(eng::TypeBuilder<HitShake>& t) {
    t.field("shake", &HitShake::shake)
        .field("view", &HitShake::view)
        .field("duration", &HitShake::duration)
        .field("magnitude", &HitShake::magnitude);
}

void HitShake::onCreate() {
    engine().provide<HitFeedback>(*this);
    // Read only here, so no shake may be running yet: from (0, 0, -10), a jitter to (0.1, 0, -10)
    // puts the view at (0.1, 0, 0).
    rest_ = transform().position();
}

void HitShake::onLateTick() { view->setLocalPosition(transform().position() - rest_); }

void HitShake::runnerStruck() {
    CameraShake& s = *shake;
    s.startSequence(s.Shake(duration, magnitude));
}

}  // namespace game
