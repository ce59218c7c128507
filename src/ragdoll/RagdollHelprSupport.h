#pragma once
// The impact response on a runner's body part: turns a car's hit into a throw. It plays the hit
// feedback for the player's and the finale runner, switches the runner into the ragdoll, applies
// two knock-back impulses to its own body at the next frame tick, and a quarter second later
// grants the runner permission to get up.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/time/Sequence.h"
#include "ragdoll/RagdollHelper.h"

namespace game {

class RagdollHelprSupport : public eng::Component {
public:
    /// The runner's ragdoll state machine, on the runner's root.
    eng::Ref<RagdollHelper> helper;
    /// The rigid body on this object; looked up again at every hit.
    eng::Ref<eng::RigidBody> impactTarget;
    /// First knock-back vector: the direction passed in x 2.25.
    eng::Vec3 impact{0.0f};
    /// Second knock-back vector: up x force, halved when not struck from the front.
    eng::Vec3 Upfor{0.0f};
    /// A knock-back waits for the next frame tick.
    bool isForce = false;

    static void reflect(eng::TypeBuilder<RagdollHelprSupport>& t) {
        t.field("helper", &RagdollHelprSupport::helper)
            .field("impactTarget", &RagdollHelprSupport::impactTarget)
            .field("impact", &RagdollHelprSupport::impact)
            .field("Upfor", &RagdollHelprSupport::Upfor)
            .field("isForce", &RagdollHelprSupport::isForce)
            .method("BackTonormal", &RagdollHelprSupport::BackTonormal);
    }

    /// Throws the runner: dir and up are world directions, force scales the upward throw,
    /// isPlayer only decides a log line, isfront gives the full upward throw.
    void MakeItRagdoll(eng::Vec3 dir, eng::Vec3 up, float force, bool isPlayer, bool isfront);
    /// Gets up when the runner has permission; does nothing otherwise.
    void BackTonormal();

    void onFrameTick() override;

private:
    eng::Sequence Mak();
};

}  // namespace game
