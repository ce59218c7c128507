#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/physics/Collider.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/AssetStore.h"
#include "ragdoll/RagdollWorld.h"
#include "support/TestSupport.h"

using eng::HumanBone;
using eng::Quat;
using eng::Vec3;
using game::RagdollState;
using test::RagdollWorld;

namespace {

bool allKinematic(eng::GameObject& runner, bool kinematic) {
    for (auto* b : runner.getComponentsInChildren<eng::RigidBody>())
        if (b->isKinematic != kinematic) return false;
    return true;
}

// Records a bone's world pose right after the animator wrote it (subsystems take their turns in
// the order they were added, so this runs after animation and before late ticks).
class AnimatedPose : public eng::Subsystem {
public:
    eng::Transform* bone = nullptr;
    Quat rotation{1, 0, 0, 0};
    Vec3 position{0.0f};
    void onAnimate(eng::Engine&) override {
        if (!bone) return;
        rotation = bone->rotation();
        position = bone->position();
    }
};

// A runner lying on the ground after a short fall.
struct Lying {
    RagdollWorld w;
    eng::GameObject* runner = nullptr;
    game::RagdollHelper* helper = nullptr;
    Lying() {
        w.addFixture("ragdoll_ground.json");
        runner = &w.addRunner({0, 0, 0});
        w.run(0.1);
        helper = &RagdollWorld::helper(*runner);
        helper->ragdolled(true);
        // A shove so that the lying pose is far from the animated one.
        RagdollWorld::hips(*runner).requireComponent<eng::RigidBody>().addForce({0, 0, 25}, eng::ForceMode::Impulse);
        w.run(1.5);
    }
};

}  // namespace

TEST(RagdollHelper, SetUpMakesBodiesKinematicAndRecordsActiveTransforms) {
    RagdollWorld w;
    eng::GameObject& runner = w.addRunner({0, 0, 0});
    // Objects inactive at set-up never get a record.
    eng::GameObject& trail = runner.transform().child(0).child(0).gameObject();
    int all = 0;
    runner.visit(false, [&](const eng::GameObject&) { return ++all, true; });
    int inTrail = 0;
    trail.visit(false, [&](const eng::GameObject&) { return ++inTrail, true; });
    trail.setActive(false);
    for (auto* b : runner.getComponentsInChildren<eng::RigidBody>(true)) b->setKinematic(false);
    w.run(0.02);
    auto& h = RagdollWorld::helper(runner);
    EXPECT_TRUE(allKinematic(runner, true));
    ASSERT_EQ(static_cast<int>(h.bodyParts.size()), all - inTrail);
    EXPECT_EQ(h.bodyParts.front().transform.tryGet(), &runner.transform());
    EXPECT_EQ(h.bodyParts[1].transform.tryGet(), &RagdollWorld::hips(runner).transform());
    EXPECT_EQ(h.anim.tryGet(), &RagdollWorld::animator(runner));
    EXPECT_EQ(h.state, RagdollState::animated);
    EXPECT_FALSE(h.ragdolled());
}

TEST(RagdollHelper, WritesThatDoNotFitTheStateAreIgnored) {
    struct Case {
        RagdollState from;
        bool write;
        RagdollState to;
    } cases[] = {
        {RagdollState::animated, true, RagdollState::ragdolled},
        {RagdollState::animated, false, RagdollState::animated},
        {RagdollState::ragdolled, true, RagdollState::ragdolled},
        {RagdollState::ragdolled, false, RagdollState::blendToAnim},
        {RagdollState::blendToAnim, true, RagdollState::blendToAnim},
        {RagdollState::blendToAnim, false, RagdollState::blendToAnim},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << static_cast<int>(c.from) << " write " << c.write);
        RagdollWorld w;
        w.addFixture("ragdoll_ground.json");
        eng::GameObject& runner = w.addRunner({0, 0, 0});
        w.run(0.1);
        auto& h = RagdollWorld::helper(runner);
        if (c.from != RagdollState::animated) h.ragdolled(true);
        w.run(0.2);
        if (c.from == RagdollState::blendToAnim) h.ragdolled(false);
        w.run(0.02);
        const float endTime = h.ragdollingEndTime;
        const Vec3 hipsStored = h.ragdolledHipPosition;
        w.run(0.02);

        h.ragdolled(c.write);
        EXPECT_EQ(h.state, c.to);
        EXPECT_EQ(h.ragdolled(), c.to != RagdollState::animated);
        const bool physicsDrives = c.to == RagdollState::ragdolled;
        EXPECT_TRUE(allKinematic(runner, !physicsDrives));
        EXPECT_EQ(RagdollWorld::animator(runner).enabled(), !physicsDrives);
        if (c.from == c.to) {
            EXPECT_EQ(h.ragdollingEndTime, endTime);
            EXPECT_EQ(h.ragdolledHipPosition, hipsStored);
        } else if (c.to == RagdollState::blendToAnim) {
            EXPECT_FLOAT_EQ(h.ragdollingEndTime, static_cast<float>(w.engine().time().time()));
        }
    }
}

TEST(RagdollHelper, LeavingSnapshotsThePoseThatPhysicsLeft) {
    Lying l;
    auto& anim = RagdollWorld::animator(*l.runner);
    const Vec3 hips = anim.bone(HumanBone::Hips).position();
    const Vec3 head = anim.bone(HumanBone::Head).position();
    const Quat shin = anim.bone(HumanBone::LeftLowerLeg).rotation();
    const Vec3 toes = 0.5f * (anim.bone(HumanBone::LeftToes).position() + anim.bone(HumanBone::RightToes).position());
    l.helper->ragdolled(false);
    EXPECT_EQ(l.helper->ragdolledHipPosition, hips);
    EXPECT_EQ(l.helper->ragdolledHeadPosition, head);
    EXPECT_EQ(l.helper->ragdolledFeetPosition, toes);
    for (const auto& part : l.helper->bodyParts)
        if (part.transform.tryGet() == &anim.bone(HumanBone::LeftLowerLeg)) {
            EXPECT_EQ(part.storedRotation, shin);
        }
    // Lying: the hips are near the ground, far below where the animation holds them.
    EXPECT_LT(hips.y, 0.3f);
}

TEST(RagdollHelper, BlendTimelineInGameTime) {
    // Frames of 0.01 game seconds, at full and at half speed.
    struct Case {
        float timeScale;
        double realDt;
    } cases[] = {{1.0f, 0.01}, {0.5f, 0.02}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale);
        Lying l;
        auto& probe = l.w.engine().addSubsystem<AnimatedPose>();
        // The hips hang from the root, which is never blended: their animated pose is the one
        // the blend starts from.
        eng::Transform& hips = RagdollWorld::animator(*l.runner).bone(HumanBone::Hips);
        probe.bone = &hips;
        l.w.engine().time().setTimeScale(c.timeScale);
        l.helper->ragdolled(false);
        const double T = l.w.engine().time().time();
        const double realStart = l.w.engine().time().realTime();
        const auto record = std::find_if(l.helper->bodyParts.begin(), l.helper->bodyParts.end(),
                                         [&](const auto& p) { return p.transform.tryGet() == &hips; });
        ASSERT_NE(record, l.helper->bodyParts.end()) << "the hips have no body-part record";
        const Quat stored = record->storedRotation;
        const Vec3 storedAt = record->storedPosition;

        int frames = 0;
        std::vector<std::pair<double, float>> weights;
        while (l.helper->state == RagdollState::blendToAnim && frames < 400) {
            l.w.engine().frame(c.realDt);
            ++frames;
            float full = test::angleBetween(probe.rotation, stored);
            float w = full > 1e-3f ? test::angleBetween(probe.rotation, hips.rotation()) / full : 1.0f;
            float span = glm::length(storedAt - probe.position);
            float wp = span > 1e-4f ? glm::length(hips.position() - probe.position) / span : 1.0f;
            EXPECT_NEAR(wp, w, 0.02f);
            weights.emplace_back(l.w.engine().time().time() - T, w);
        }
        ASSERT_EQ(l.helper->state, RagdollState::animated);
        // Animated from the first late tick at least 0.55 s after leaving, not a frame earlier.
        EXPECT_NEAR(weights.back().first, 0.55, 1e-9);
        EXPECT_NEAR(l.w.engine().time().realTime() - realStart, 0.55 / c.timeScale, 1e-6);
        for (const auto& [t, w] : weights) {
            if (t <= 0.05 + 1e-9) {
                EXPECT_NEAR(w, 1.0f, 1e-3f) << "t " << t;
            }
            if (std::abs(t - 0.3) < 1e-9) {
                EXPECT_NEAR(w, 0.5f, 0.01f);
            }
            if (std::abs(t - 0.55) < 1e-9) {
                EXPECT_NEAR(w, 0.0f, 1e-3f);
            }
        }
    }
}

TEST(RagdollHelper, OnlyTheHipsAreBlendedInPositionAndTheRootNever) {
    Lying l;
    auto& anim = RagdollWorld::animator(*l.runner);
    // The template's local bone positions: the animator's rest pose.
    eng::GameObject& tpl = l.w.engine().assets().templateRoot("templates/runner.json");
    std::vector<std::pair<eng::Transform*, Vec3>> rest;
    for (int i = 0; i < eng::kHumanBoneCount; ++i) {
        auto b = static_cast<HumanBone>(i);
        if (b == HumanBone::Hips || !anim.getBoneTransform(b)) continue;
        eng::Transform* t = anim.getBoneTransform(b);
        tpl.visit(true, [&](const eng::GameObject& o) {
            if (o.name() == t->gameObject().name()) rest.emplace_back(t, o.transform().localPosition());
            return true;
        });
    }
    ASSERT_GE(rest.size(), 15u);
    l.helper->ragdolled(false);
    l.w.run(0.1, 0.01);  // past the re-placing window
    const Vec3 rootPos = l.runner->transform().position();
    const Quat rootRot = l.runner->transform().rotation();
    // The re-placing turned the root about the vertical only.
    EXPECT_NEAR(l.runner->transform().up().y, 1.0f, 1e-4f);
    while (l.helper->state == RagdollState::blendToAnim) {
        l.w.engine().frame(0.01);
        for (auto& [t, p] : rest) EXPECT_EQ(t->localPosition(), p) << t->gameObject().name();
        EXPECT_EQ(l.runner->transform().position(), rootPos);
        EXPECT_EQ(l.runner->transform().rotation(), rootRot);
    }
}

TEST(RagdollHelper, RootIsPlacedOnTheGroundBelowTheRagdoll) {
    // The runner is dropped into the ragdoll and straight out of it, its root 2 units up, over a
    // road whose top is at 1.2, a floor below 0, or nothing; upside down, only its own
    // colliders lie under the root.
    struct Case {
        const char* fixture;
        bool upsideDown;
        float height;
    } cases[] = {{"ragdoll_road.json", false, 1.2f},
                 {"ragdoll_pit.json", false, 0.0f},
                 {nullptr, false, 0.0f},
                 {nullptr, true, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.fixture ? c.fixture : "nothing") << (c.upsideDown ? " upside down" : ""));
        RagdollWorld w;
        if (c.fixture) w.addFixture(c.fixture);
        Quat rot = c.upsideDown ? eng::math::euler({0, 0, 180}) : eng::math::kIdentity;
        eng::GameObject& runner = w.addRunner({0.5f, 2.0f, -0.25f}, rot);
        w.run(0.02);
        auto& h = RagdollWorld::helper(runner);
        h.ragdolled(true);
        h.ragdolled(false);
        w.engine().frame(0.02);
        Vec3 p = runner.transform().position();
        EXPECT_NEAR(p.y, c.height, 1e-4f);
        EXPECT_NEAR(p.x, 0.5f, 1e-4f);
        EXPECT_NEAR(p.z, -0.25f, 1e-4f);
    }
}

TEST(RagdollHelper, ARunnerLyingOnARaisedFloorGetsUpOnItWhenTheRayStartsAtItsHips) {
    // Lying, the hips are barely above the road, and the root's candidate place is a hip height
    // under them: under the road's top, where a ray down finds only the ground. Cast from the
    // hips' height, it finds the road.
    for (const bool fromHips : {false, true}) {
        SCOPED_TRACE(fromHips ? "from the hips" : "from the candidate");
        RagdollWorld w;
        w.addFixture("ragdoll_road.json");
        eng::GameObject& runner = w.addRunner({0.5f, 1.2f, -0.25f});
        w.run(0.1);
        auto& h = RagdollWorld::helper(runner);
        h.getUpRayFromHips = fromHips;
        h.ragdolled(true);
        RagdollWorld::hips(runner).requireComponent<eng::RigidBody>().addForce({0, 0, 10}, eng::ForceMode::Impulse);
        w.run(1.5);
        const Vec3 lying = RagdollWorld::hips(runner).transform().position();
        ASSERT_LT(lying.y, 1.6f) << "the runner is not down on the road";
        ASSERT_GT(lying.y, 1.2f);
        h.ragdolled(false);
        w.engine().frame(0.02);
        EXPECT_NEAR(runner.transform().position().y, fromHips ? 1.2f : 0.0f, 1e-3f);
    }
}

TEST(RagdollHelper, GettingUpFromTheHipsTheFeetStandOnTheHighestFloorTheyReachNeverInsideAStep) {
    // A body lying at the foot of a riser gets up with its root beside the next step up, or inside
    // it when the hips lie lower than that step's top (a ray does not hit the collider it starts
    // in): on the floor under the root alone, its feet would be inside the step. Standing clear of
    // any step, or under a roof, the runner stays on the ground.
    struct Case {
        const char* where;
        Vec3 at;
        float height;
    } cases[] = {{"5 cm beside a low step", {3.55f, 1, 0}, 1.3f},
                 {"inside a tall step", {0, 1, 0}, 3.0f},
                 {"30 cm from a low step", {3.8f, 1, 0}, 1.0f},
                 {"under a roof", {6, 1, 0}, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        RagdollWorld w;
        w.addFixture("ragdoll_step.json");
        eng::GameObject& runner = w.addRunner(c.at);
        w.run(0.02);
        auto& h = RagdollWorld::helper(runner);
        h.getUpRayFromHips = true;
        const float hipsY = RagdollWorld::hips(runner).transform().position().y;
        ASSERT_GT(hipsY, 1.3f);
        ASSERT_LT(hipsY, 2.8f);
        h.ragdolled(true);
        h.ragdolled(false);
        w.engine().frame(0.02);
        EXPECT_NEAR(runner.transform().position().y, c.height, 1e-3f);
    }
}

TEST(RagdollHelper, BackToNormalStandsTheRunnerUpAndTurnsTrailsOff) {
    RagdollWorld w;
    eng::GameObject& runner = w.addRunner({1.0f, 0.7f, 2.0f}, eng::math::euler({0, 30, 0}));
    w.run(0.02);
    auto& h = RagdollWorld::helper(runner);
    ASSERT_EQ(h._particalSystem.size(), 4u);
    h.SEtActiveOn();
    for (auto& t : h._particalSystem) EXPECT_TRUE(t->enabled());
    h.MakeItUp = true;
    h.BackToNormal();  // not ragdolled: everything but the blend still happens
    EXPECT_EQ(h.state, RagdollState::animated);
    for (auto& t : h._particalSystem) EXPECT_FALSE(t->enabled());
    EXPECT_EQ(runner.transform().rotation(), eng::math::kIdentity);
    EXPECT_EQ(runner.transform().position(), Vec3(1.0f, 0.0f, 2.0f));
    EXPECT_FALSE(h.MakeItUp);
}

TEST(RagdollHelper, AfterGettingUpEveryPartIsBackInItsRestPlace) {
    // Meshes and trails hang on the bones; the blend writes their world poses too, and none of
    // that may stay once the runner stands again.
    Lying l;
    l.helper->BackToNormal();
    l.w.run(1.0);
    ASSERT_EQ(l.helper->state, RagdollState::animated);
    eng::GameObject& tpl = l.w.engine().assets().templateRoot("templates/runner.json");
    std::map<std::string, const eng::Transform*> rest;
    tpl.visit(true, [&](const eng::GameObject& o) { return rest[o.name()] = &o.transform(), true; });
    int checked = 0;
    l.runner->visit(false, [&](const eng::GameObject& o) {
        if (&o == l.runner || o.name().find("Mesh") == std::string::npos) return true;
        const eng::Transform* r = rest.at(o.name());
        EXPECT_LT(glm::length(o.transform().localPosition() - r->localPosition()), 1e-5f) << o.name();
        EXPECT_LT(test::angleBetween(o.transform().localRotation(), r->localRotation()), 0.01f) << o.name();
        ++checked;
        return true;
    });
    EXPECT_GE(checked, 11);
}
