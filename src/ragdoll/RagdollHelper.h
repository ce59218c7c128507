#pragma once
// The ragdoll switch on a runner's root: hands the skeleton to physics on request, and on the way
// back takes a snapshot of the lying pose, re-places the root under it and blends every bone from
// the snapshot into the animation. It also shows the runner's trails while it flies and, for the
// player's runner, ends a decided race when the runner gets up.
#include <cstdint>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/TrailRenderer.h"
#include "platform/time/Sequence.h"
#include "ragdoll/BodyPart.h"
#include "ragdoll/RagdollState.h"

namespace game {

class RagdollHelper : public eng::Component {
public:
    /// Trail effects of this runner; shown while it is thrown.
    std::vector<eng::Ref<eng::TrailRenderer>> _particalSystem;
    /// The runner is the player's.
    bool isPlayer = false;
    /// Permission to get up: set a quarter second after an impact, cleared by BackToNormal.
    bool MakeItUp = false;
    /// The runner is the finale runner shown after a win.
    bool isLastPlayer = false;
    /// Current state.
    RagdollState state = RagdollState::animated;
    /// Seconds of the blend from the snapshot pose to the animation (greater than 0).
    float ragdollToAnimBlendTime = 0.5f;
    /// Seconds right after leaving the ragdoll during which the root is re-placed and the blend weight stays 1.
    float animToGetUpTransitionTime = 0.05f;
    /// Cast the ray that finds the floor under a lying runner from the height of its hips rather
    /// than from the root's candidate place, which lies about a hip height lower: under the very
    /// floor the body lies on whenever that floor stands above height 0 (stairs); the floor is then
    /// the highest under the feet's reach, so that a body lying at the foot of a riser gets up on
    /// the step above, not with its feet inside it. Off in the race, whose floor is at 0 and whose
    /// raised get-up tiles must not lift the runners.
    bool getUpRayFromHips = false;
    /// Game-clock moment the runner last left the ragdoll state.
    float ragdollingEndTime = -100.0f;
    /// Hips bone position in the snapshot (world).
    eng::Vec3 ragdolledHipPosition{0.0f};
    /// Head bone position in the snapshot (world).
    eng::Vec3 ragdolledHeadPosition{0.0f};
    /// Mid-point of the toe bones in the snapshot (world).
    eng::Vec3 ragdolledFeetPosition{0.0f};
    /// One record per transform of the runner, filled before the first frame.
    std::vector<BodyPart> bodyParts;
    /// The animator on the runner's own object, looked up before the first frame.
    eng::Ref<eng::Animator> anim;

    static void reflect(eng::TypeBuilder<RagdollHelper>& t) {
        t.field("_particalSystem", &RagdollHelper::_particalSystem)
            .field("isPlayer", &RagdollHelper::isPlayer)
            .field("MakeItUp", &RagdollHelper::MakeItUp)
            .field("isLastPlayer", &RagdollHelper::isLastPlayer)
            .field("state", &RagdollHelper::state)
            .field("ragdollToAnimBlendTime", &RagdollHelper::ragdollToAnimBlendTime)
            .field("animToGetUpTransitionTime", &RagdollHelper::animToGetUpTransitionTime)
            .field("getUpRayFromHips", &RagdollHelper::getUpRayFromHips)
            .field("ragdollingEndTime", &RagdollHelper::ragdollingEndTime)
            .field("ragdolledHipPosition", &RagdollHelper::ragdolledHipPosition)
            .field("ragdolledHeadPosition", &RagdollHelper::ragdolledHeadPosition)
            .field("ragdolledFeetPosition", &RagdollHelper::ragdolledFeetPosition)
            .field("anim", &RagdollHelper::anim)
            .method("BackToNormal", &RagdollHelper::BackToNormal)
            .method("SEtActiveOn", &RagdollHelper::SEtActiveOn)
            .method("SEtActiveOff", &RagdollHelper::SEtActiveOff)
            .method("StartMakeGO", &RagdollHelper::StartMakeGO);
    }

    /// True in every state but `animated` (ragdolled, or blending back).
    bool ragdolled() const { return state != RagdollState::animated; }
    /// true: enter the ragdoll (only from `animated`); false: leave it and start the blend
    /// (only from `ragdolled`). Other writes are ignored.
    void ragdolled(bool value);

    /// The full get-up step: leave the ragdoll, trails off, upright at height 0, the race end
    /// for the player's runner once the race is decided, permission cleared.
    void BackToNormal();
    /// Enables every trail renderer in `_particalSystem`.
    void SEtActiveOn();
    /// Disables every trail renderer in `_particalSystem`.
    void SEtActiveOff();
    /// Waits 3 s of game time, then ends the race through the race controller.
    eng::Sequence MakeGO();
    /// Starts MakeGO on this component (for content that calls methods by name).
    void StartMakeGO() { startSequence(MakeGO()); }

    void onStart() override;
    void onLateTick() override;

private:
    void setKinematic(bool newValue);
    /// The blend weight at game-clock microsecond nowUs.
    float blendWeight(int64_t nowUs) const;
    int64_t endUs() const;

    // The end time as exact clock microseconds, so the timeline has no rounding drift; used
    // while ragdollingEndTime still holds the value written with it.
    int64_t endUs_ = 0;
    float endWritten_ = -100.0f;
};

}  // namespace game
