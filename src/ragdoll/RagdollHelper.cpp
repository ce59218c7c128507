#include "ragdoll/RagdollHelper.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "ragdoll/RaceHooks.h"

namespace game {

using eng::HumanBone;
using eng::Vec3;
namespace math = eng::math;

namespace {
int64_t toUs(double seconds) { return std::llround(seconds * eng::GameClock::kMicro); }

// The height of the floor under a point: the highest hit of a ray straight down from it that is
// not one of the runner's own colliders, and never below 0.
float floorUnder(eng::PhysicsWorld& world, const eng::Transform& root, const Vec3& from) {
    float height = 0;
    for (const eng::RaycastHit& hit : world.raycastAll(from, Vec3(0, -1, 0), eng::physics::kInfinity)) {
        eng::Transform* t = hit.collider.tryGet() ? &hit.transform() : nullptr;
        if (!t || t->isChildOf(root)) continue;
        height = std::max(height, hit.point.y);
    }
    return height;
}

// A ray does not hit the collider it starts in, nor one whose surface lies within the shape's
// collision margin of its start: a start inside a collider (not the runner's own, and no trigger)
// rises above that collider's top first.
Vec3 aboveCollidersAt(eng::PhysicsWorld& world, const eng::Transform& root, Vec3 from) {
    constexpr float kProbe = 1e-3f;
    constexpr float kClearance = 0.1f;
    for (int pass = 0; pass < 4; ++pass) {  // stacked colliders: rise through each in turn
        float top = from.y;
        for (const auto& c :
             world.overlapSphere(from, kProbe, eng::LayerMask::defaultQuery(), eng::QueryTriggers::Ignore))
            if (!c->transform().isChildOf(root)) top = std::max(top, c->bounds().max().y + kClearance);
        if (top == from.y) break;
        from.y = top;
    }
    return from;
}

// The floor under the feet of a runner that gets up where `centre` (at the hips' height) stands:
// the highest floor under the middle and the rim of the feet's disc. A body lying at the foot of a
// riser has its place within a foot of the next step up, or inside it: standing on the step below,
// the runner would have its feet inside the step above.
float floorUnderFeet(eng::PhysicsWorld& world, const eng::Transform& root, const Vec3& centre) {
    constexpr float kFeet = 0.1f;      // reach of the feet around the root
    constexpr float kD = 0.70710678f;  // a diagonal's x and z
    static constexpr float kRim[9][2] = {{0, 0},  {1, 0},     {kD, kD}, {0, 1},   {-kD, kD},
                                         {-1, 0}, {-kD, -kD}, {0, -1},  {kD, -kD}};
    float height = 0;
    for (const auto& d : kRim) {
        const Vec3 at(centre.x + kFeet * d[0], centre.y, centre.z + kFeet * d[1]);
        height = std::max(height, floorUnder(world, root, aboveCollidersAt(world, root, at)));
    }
    return height;
}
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

    if (nowUs <= endUs() + toUs(animToGetUpTransitionTime)) {
        Vec3 offset = ragdolledHipPosition - hips.position();
        Vec3 candidate = root.position() + offset;
        auto& world = engine().subsystem<eng::PhysicsWorld>();
        const float height = getUpRayFromHips
                                 ? floorUnderFeet(world, root, Vec3(candidate.x, ragdolledHipPosition.y, candidate.z))
                                 : floorUnder(world, root, candidate);
        root.setPosition({candidate.x, height, candidate.z});

        Vec3 ragdollDir = ragdolledHeadPosition - ragdolledFeetPosition;
        ragdollDir.y = 0;
        Vec3 feet = 0.5f * (anim->bone(HumanBone::LeftFoot).position() + anim->bone(HumanBone::RightFoot).position());
        Vec3 animDir = anim->bone(HumanBone::Head).position() - feet;
        animDir.y = 0;
        root.setRotation(root.rotation() *
                         math::fromToRotation(math::normalized(animDir), math::normalized(ragdollDir)));
    }

    const float w = blendWeight(nowUs);
    for (BodyPart& part : bodyParts) {
        eng::Transform& t = part.transform.get();
        if (&t == &root) continue;  // the root itself is never blended
        if (&t == &hips) t.setPosition(math::lerp(t.position(), part.storedPosition, w));
        t.setRotation(math::slerp(t.rotation(), part.storedRotation, w));
    }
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
