#pragma once
// Fires a ball template from a spawn point when the S key goes down.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class BallShooter : public eng::Component {
public:
    /// Ball template (with Ball, a rigid body and a collider).
    eng::Ref<eng::GameObject> _ball;
    /// Spawn point.
    eng::Ref<eng::Transform> _tra;

    static void reflect(eng::TypeBuilder<BallShooter>& t) {
        t.field("_ball", &BallShooter::_ball).field("_tra", &BallShooter::_tra);
    }

    void onFrameTick() override;
};

}  // namespace game
