#include "ragdoll/RagdollHelprSupport.h"

#include "platform/core/Engine.h"
#include "ragdoll/HitFeedback.h"
#include "ragdoll/RaceHooks.h"
#include "services/HapticFeedback.h"

namespace game {

void RagdollHelprSupport::MakeItRagdoll(eng::Vec3 dir, eng::Vec3 up, float force, bool isPlayer, bool isfront) {
    if (helper->state != RagdollState::animated) return;
    helper->SEtActiveOn();
    if (isPlayer) engine().log().info("Comer HEre");
    if (helper->isPlayer) {
        HapticFeedback::Vibrate(UIFeedbackType::ImpactHeavy);
        RaceHooks& race = engine().provided<RaceHooks>();
        race.playHitSound();
        race.startHitZoom();
        if (HitFeedback* kick = engine().findProvided<HitFeedback>()) kick->runnerStruck();
    }
    if (helper->isLastPlayer) {
        HapticFeedback::Vibrate(UIFeedbackType::ImpactHeavy);
        RaceHooks& race = engine().provided<RaceHooks>();
        race.playHitSound();
        if (HitFeedback* kick = engine().findProvided<HitFeedback>()) kick->runnerStruck();
        startSequence(race.winScreen());
        engine().time().setTimeScale(0.5f);
    }
    helper->ragdolled(true);
    impactTarget = gameObject().getComponent<eng::RigidBody>();
    impact = dir * 2.25f;
    Upfor = isfront ? up * force : up * (force * 0.5f);
    isForce = true;
    startSequence(Mak());
}

void RagdollHelprSupport::onFrameTick() {
    if (!isForce) return;
    isForce = false;
    impactTarget->addForce(impact * 20.0f, eng::ForceMode::Impulse);
    impactTarget->addForce(Upfor * 30.0f, eng::ForceMode::Impulse);
}

eng::Sequence RagdollHelprSupport::Mak() {
    co_await eng::waitSeconds(0.25);
    helper->MakeItUp = true;
}

void RagdollHelprSupport::BackTonormal() {
    if (helper->MakeItUp) helper->BackToNormal();
}

}  // namespace game
