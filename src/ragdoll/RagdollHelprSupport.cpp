/*
 * Spreads one hit over later ticks through flags and stored vectors. MakeItRagdoll switches the
 * runner to physics and stores the rest; onPhysicsTick and onFrameTick then each spend their share
 * once and clear it. Mak separately grants the permission that BackTonormal checks. A runner that
 * is down or still blending back ignores new hits.
 */
#include "ragdoll/RagdollHelprSupport.h"

#include <utility>

#include "platform/core/Engine.h"
#include "ragdoll/HitFeedback.h"
#include "ragdoll/RaceHooks.h"
#include "services/HapticFeedback.h"

namespace game {

void RagdollHelprSupport::MakeItRagdoll(eng::Vec3 dir, eng::Vec3 up, float force, bool isPlayer, bool isfront) {
    if (helper->state != RagdollState::animated) return;
    helper->SEtActiveOn();
    if (isPlayer) engine().log().info("Comer HEre");
    // Without a race the hit ends here, as it would when the feedback ran at once.
    if (helper->isPlayer || helper->isLastPlayer) engine().provided<RaceHooks>();
    playerFeedback_ = helper->isPlayer;
    finaleFeedback_ = helper->isLastPlayer;
    // Bone bodies are kinematic while animated and a kinematic body ignores impulses, so the
    // switch has to precede the stored knock-back.
    helper->ragdolled(true);
    impactTarget = gameObject().getComponent<eng::RigidBody>();
    impact = dir * 2.25f;
    Upfor = isfront ? up * force : up * (force * 0.5f);
    isForce = true;
    startSequence(Mak());
}

void RagdollHelprSupport::onPhysicsTick() {
    if (!isForce) return;
    isForce = false;
    // For a unit dir this impulse is 2.25 x 20 = 45; with force 4 and a unit up, the next is 120
    // from the front, 60 otherwise.
    impactTarget->addForce(impact * 20.0f, eng::ForceMode::Impulse);
    impactTarget->addForce(Upfor * 30.0f, eng::ForceMode::Impulse);
}

void RagdollHelprSupport::onFrameTick() {
    if (!playerFeedback_ && !finaleFeedback_) return;
    // Cleared before anything below runs, so an exception there cannot replay the feedback next
    // frame.
    const bool player = std::exchange(playerFeedback_, false);
    const bool finale = std::exchange(finaleFeedback_, false);
    if (player) {
        HapticFeedback::Vibrate(UIFeedbackType::ImpactHeavy);
        RaceHooks& race = engine().provided<RaceHooks>();
        race.playHitSound();
        race.startHitZoom();
        if (HitFeedback* kick = engine().findProvided<HitFeedback>()) kick->runnerStruck();
    }
    if (finale) {
        HapticFeedback::Vibrate(UIFeedbackType::ImpactHeavy);
        RaceHooks& race = engine().provided<RaceHooks>();
        race.playHitSound();
        if (HitFeedback* kick = engine().findProvided<HitFeedback>()) kick->runnerStruck();
        startSequence(race.winScreen());
        engine().time().setTimeScale(0.5f);
    }
}

eng::Sequence RagdollHelprSupport::Mak() {
    co_await eng::waitSeconds(0.25);
    helper->MakeItUp = true;
}

void RagdollHelprSupport::BackTonormal() {
    if (helper->MakeItUp) helper->BackToNormal();
}

}  // namespace game
