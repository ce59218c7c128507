#pragma once
// Keeps a runner in place from the moment it is thrown until it stands again: its animator's root
// motion, which carries the run forward, is off while the ragdoll state machine says it is down or
// blending back, so a runner getting up does not slide on under the blend and a hit costs the
// time a player sees it lie and rise.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {
class Animator;
}

namespace game {

class RagdollHelper;

class GetUpInPlace : public eng::Component {
public:
    /// The runner's ragdoll state machine.
    eng::Ref<RagdollHelper> _rag;
    /// The animator whose root motion moves the runner.
    eng::Ref<eng::Animator> _anim;

    void onFrameTick() override;

    static void reflect(eng::TypeBuilder<GetUpInPlace>& t);
};

}  // namespace game
