#pragma once
// The impact response on a runner's body part: turns a car's hit into a throw. The hit, which
// arrives in a contact callback after a world step, switches the runner into the ragdoll and
// stores two knock-back impulses and the hit's feedback; the impulses go onto its own body at the
// next physics tick, before the next world step, and the feedback for the player's and the finale
// runner (haptics, the hit sound, the zoom, the screen kick, the finale) plays at the frame tick
// after the physics steps, outside them. A quarter second later the runner may get up.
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
    /// A knock-back waits for the next physics tick.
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

    /// The stored knock-back, before the world step that must carry it.
    void onPhysicsTick() override;
    /// The feedback of a hit since the last frame tick.
    void onFrameTick() override;

private:
    eng::Sequence Mak();
    // The feedback of the last hit, played at the frame tick.
    bool playerFeedback_ = false;
    bool finaleFeedback_ = false;
};

}  // namespace game
