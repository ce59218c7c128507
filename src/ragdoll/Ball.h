#pragma once
// A ball that knocks a character over: sent towards the world origin before its first frame, it
// drops the character it strikes into the ragdoll and at once back out, and pushes the struck
// part for a quarter second.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Contact.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class Ball : public eng::Component {
public:
    /// The ball's own rigid body; looked up before the first frame.
    eng::Ref<eng::RigidBody> _rboy;
    /// The struck body part.
    eng::Ref<eng::RigidBody> impactTarget;
    /// Velocity change added to impactTarget each frame tick while the push lasts.
    eng::Vec3 impact{0.0f};
    /// Game-clock end of the push.
    float impactEndTime = 0.0f;

    static void reflect(eng::TypeBuilder<Ball>& t) {
        t.field("_rboy", &Ball::_rboy)
            .field("impactTarget", &Ball::impactTarget)
            .field("impact", &Ball::impact)
            .field("impactEndTime", &Ball::impactEndTime);
    }

    void onStart() override;
    void onContactBegin(const eng::Contact& contact) override;
    void onFrameTick() override;
};

}  // namespace game
