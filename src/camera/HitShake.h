#pragma once
// The race's screen kick on a hit. It sits with a CameraShake on an object resting at the point that
// shake jitters around, (0, 0, -10), and carries that object's jitter over to the view: each late
// tick the view (the camera's lens, a child of the framed camera object) is set off from its parent
// by as much as this object stands off its rest. The framing never sees the jitter, and the kick
// ends where it began.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"
#include "ragdoll/HitFeedback.h"

namespace game {

class CameraShake;

class HitShake : public eng::Component, public HitFeedback {
public:
    /// The shake that jitters this object.
    eng::Ref<CameraShake> shake;
    /// The transform that shows the jitter (the lens under the camera object).
    eng::Ref<eng::Transform> view;
    /// Seconds of game time and world units of one kick.
    float duration = 0.25f;
    float magnitude = 0.12f;

    /// Provides the kick to the impact response and notes the rest position.
    void onCreate() override;
    void onLateTick() override;

    /// Starts a shake (on the shake's own component).
    void runnerStruck() override;

    static void reflect(eng::TypeBuilder<HitShake>& t);

private:
    eng::Vec3 rest_{0.0f};
};

}  // namespace game
