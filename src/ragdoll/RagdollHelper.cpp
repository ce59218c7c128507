/*
 * Moves a skeleton between animation and physics in a cycle of three states. Entering the ragdoll
 * frees the bodies and stops the animator; leaving it reverses both and stores the pose of each
 * recorded transform. The late tick then mixes that snapshot into the current pose with a weight
 * that falls to 0, which closes the cycle. onStart has to run before any switch, as it fills the
 * records and finds the animator that the switches use.
 */
#include "ragdoll/RagdollHelper.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "ragdoll/RaceHooks.h"

namespace game {

using eng::HumanBone;
using eng::Vec3;
namespace math = eng::math;

namespace {
int64_t toUs(double seconds) { return std::llround(seconds * eng::GameClock::kMicro); }
}  // namespace

void RagdollHelper::onStart() {
    // The runner starts in the animated state, so its bodies must not be simulated until a throw
    // frees them.
    setKinematic(true);
    // Hierarchy order, root first; inactive objects never get a record.
    gameObject().visit(false, [&](const eng::GameObject& o) {
        bodyParts.push_back(BodyPart{&const_cast<eng::GameObject&>(o).transform()});
        return true;
    });
    anim = gameObject().getComponent<eng::Animator>();
}

void RagdollHelper::setKinematic(bool newValue) {
    for (eng::RigidBody* body : gameObject().getComponentsInChildren<eng::RigidBody>()) body->setKinematic(newValue);
}

void RagdollHelper::ragdolled(bool value) {
    if (value) {
        // A runner already thrown or still blending back ignores a new request, so its snapshot
        // and timeline stay intact.
        if (state != RagdollState::animated) return;
        setKinematic(false);
        anim->setEnabled(false);
        state = RagdollState::ragdolled;
        return;
    }
    if (state != RagdollState::ragdolled) return;
    setKinematic(true);
    // The exact time is kept beside its float form; endWritten_ remembers that float so endUs can
    // tell whether the public field was changed since.
    endUs_ = engine().time().nowUs();
    ragdollingEndTime = static_cast<float>(static_cast<double>(endUs_) / eng::GameClock::kMicro);
    endWritten_ = ragdollingEndTime;
    anim->setEnabled(true);
    state = RagdollState::blendToAnim;
    // The animator has not evaluated in this frame yet: these are the poses physics left.
    for (BodyPart& part : bodyParts) {
        eng::Transform& t = part.transform.get();
        part.storedRotation = t.rotation();
        part.storedPosition = t.position();
    }
    ragdolledFeetPosition =
        0.5f * (anim->bone(HumanBone::LeftToes).position() + anim->bone(HumanBone::RightToes).position());
    ragdolledHeadPosition = anim->bone(HumanBone::Head).position();
    ragdolledHipPosition = anim->bone(HumanBone::Hips).position();
}

// A value assigned to ragdollingEndTime from elsewhere differs from endWritten_ and takes over;
// otherwise the exact microseconds are used.
int64_t RagdollHelper::endUs() const { return ragdollingEndTime == endWritten_ ? endUs_ : toUs(ragdollingEndTime); }

float RagdollHelper::blendWeight(int64_t nowUs) const {
    // Exact microseconds keep the documented timeline: w reaches 0 exactly at end + 0.55 s.
    double elapsed = static_cast<double>(nowUs - endUs() - toUs(animToGetUpTransitionTime));
    // With the default times, 0.03 s after the end gives 1.04, clamped to 1; 0.3 s gives 0.5; 0.55
    // s gives 0.
    double w = 1.0 - elapsed / static_cast<double>(toUs(ragdollToAnimBlendTime));
    return math::clamp01(static_cast<float>(w));
}

void RagdollHelper::onLateTick() {
    if (state != RagdollState::blendToAnim) return;
    const int64_t nowUs = engine().time().nowUs();
    eng::Transform& root = transform();
    eng::Transform& hips = anim->bone(HumanBone::Hips);

    // The root moves only in this first stretch, while the weight is 1 and the bones are held at
    // the snapshot, so the shift does not show in the pose.
    if (nowUs <= endUs() + toUs(animToGetUpTransitionTime)) {
        Vec3 offset = ragdolledHipPosition - hips.position();
        Vec3 candidate = root.position() + offset;
        // The candidate puts the current hips on the snapshot hips. With the root at the origin,
        // hips at (0, 1, 0) and snapshot hips at (2, 0.3, 5), it is (2, -0.7, 5); the ray then
        // starts at height -0.7, or at 0.3 with getUpRayFromHips.
        const Vec3 from = getUpRayFromHips ? Vec3(candidate.x, ragdolledHipPosition.y, candidate.z) : candidate;
        float height = 0;
        auto& world = engine().subsystem<eng::PhysicsWorld>();
        for (const eng::RaycastHit& hit : world.raycastAll(from, Vec3(0, -1, 0), eng::physics::kInfinity)) {
            eng::Transform* t = hit.collider.tryGet() ? &hit.transform() : nullptr;
            // The runner's own colliders lie under the ray too and would lift the root onto its
            // own limbs.
            if (!t || t->isChildOf(root)) continue;
            // Since height starts at 0, a ray without hits or a floor below 0 puts the root at 0.
            height = std::max(height, hit.point.y);
        }
        root.setPosition({candidate.x, height, candidate.z});

        // Both body directions are flattened to the ground plane, and the root is turned so that
        // the feet-to-head line of the current pose follows that of the lying body.
        Vec3 ragdollDir = ragdolledHeadPosition - ragdolledFeetPosition;
        ragdollDir.y = 0;
        Vec3 feet = 0.5f * (anim->bone(HumanBone::LeftFoot).position() + anim->bone(HumanBone::RightFoot).position());
        Vec3 animDir = anim->bone(HumanBone::Head).position() - feet;
        animDir.y = 0;
        root.setRotation(root.rotation() *
                         math::fromToRotation(math::normalized(animDir), math::normalized(ragdollDir)));
    }

    const float w = blendWeight(nowUs);
    // Records are root first, so a parent is posed before its children; the other order would
    // shift children already placed in world space.
    for (BodyPart& part : bodyParts) {
        eng::Transform& t = part.transform.get();
        if (&t == &root) continue;  // the root itself is never blended
        // Only the hips blend their position; the other bones follow through their rotations,
        // which keeps the bone lengths.
        if (&t == &hips) t.setPosition(math::lerp(t.position(), part.storedPosition, w));
        t.setRotation(math::slerp(t.rotation(), part.storedRotation, w));
    }
    // The exact comparison is sound because the clamp returns exactly 0 once the blend time has
    // run out.
    if (w == 0.0f) state = RagdollState::animated;
}

// The upright pose set here is not final: the blend has just begun, and late ticks within the
// transition time place and turn the root again.
void RagdollHelper::BackToNormal() {
    ragdolled(false);
    SEtActiveOff();
    eng::Transform& root = transform();
    root.setRotation(math::kIdentity);
    Vec3 p = root.position();
    root.setPosition({p.x, 0.0f, p.z});
    if (isPlayer) {
        RaceHooks& race = engine().provided<RaceHooks>();
        if (race.isRaceOver()) race.endRace();
    }
    // Cleared on each get-up, so the next throw has to earn its own permission.
    MakeItUp = false;
}

void RagdollHelper::SEtActiveOn() {
    for (auto& trail : _particalSystem) trail->setEnabled(true);
}

void RagdollHelper::SEtActiveOff() {
    for (auto& trail : _particalSystem) trail->setEnabled(false);
}

// Unlike BackToNormal, this ends the race without asking whether it is decided.
eng::Sequence RagdollHelper::MakeGO() {
    co_await eng::waitSeconds(3);
    engine().provided<RaceHooks>().endRace();
}

}  // namespace game
