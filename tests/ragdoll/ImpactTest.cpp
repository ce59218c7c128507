#include <algorithm>

#include <gtest/gtest.h>

#include "camera/RotationFix.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "ragdoll/RagdollWorld.h"
#include "services/HapticFeedback.h"

using eng::Vec3;
using game::RagdollState;
using test::RagdollWorld;

namespace {

// The device behind the haptics switch: counts the pulses it is asked for.
class CountingVibrator : public game::IVibrator {
public:
    // Keeps a reference to the caller's counter, so the counter must outlive the vibrator.
    explicit CountingVibrator(int& heavy) : heavy_(heavy) {}
    void Vibrate(game::UIFeedbackType type) override {
        if (type == game::UIFeedbackType::ImpactHeavy) ++heavy_;
    }

private:
    int& heavy_;
};

// Reads the struck body's velocity in the physics ticks: the probe created before the runner
// reads it before the impact response's tick, the one created after it reads it after, with no
// world step between. The change over all the ticks of the last frame.
class VelocityProbe : public eng::Component {
public:
    eng::RigidBody* body = nullptr;
    Vec3* reading = nullptr;
    void onPhysicsTick() override {
        if (body) *reading = body->velocity();
    }
};

struct ImpulseMeter {
    VelocityProbe *before = nullptr, *after = nullptr;
    Vec3 v0{0.0f}, v1{0.0f};
    Vec3 change() const { return v1 - v0; }
};

struct Struck {
    RagdollWorld w;
    int pulses = 0;
    ImpulseMeter probe;
    eng::GameObject* runner;
    game::RagdollHelper* helper;
    game::RagdollHelprSupport* support;
    eng::RigidBody* body;

    Struck() {
        game::HapticFeedback::vibrator = std::make_unique<CountingVibrator>(pulses);
        w.addFixture("ragdoll_ground.json");
        probe.before = &w.engine().createObject("Before").addComponent<VelocityProbe>();
        runner = &w.addRunner({0, 0, 0});
        probe.after = &w.engine().createObject("After").addComponent<VelocityProbe>();
        w.run(0.1);
        helper = &RagdollWorld::helper(*runner);
        support = &RagdollWorld::hips(*runner).requireComponent<game::RagdollHelprSupport>();
        body = &RagdollWorld::hips(*runner).requireComponent<eng::RigidBody>();
        probe.before->body = probe.after->body = body;
        probe.before->reading = &probe.v0;
        probe.after->reading = &probe.v1;
    }
    ~Struck() { game::HapticFeedback::vibrator.reset(); }
    void hit(bool isfront, bool isPlayerArg = false) {
        support->MakeItRagdoll({0, 0, 1}, {0, 1, 0}, 10.0f, isPlayerArg, isfront);
    }
};

}  // namespace

TEST(RagdollHelprSupport, ThrowsWithTwoImpulsesAtTheNextPhysicsTickBeforeTheWorldStep) {
    struct Case {
        bool isfront;
        Vec3 impulse;
    } cases[] = {{true, {0, 300, 45}}, {false, {0, 150, 45}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "isfront " << c.isfront);
        Struck s;
        s.hit(c.isfront);
        EXPECT_EQ(s.helper->state, RagdollState::ragdolled);
        EXPECT_TRUE(s.support->isForce);
        EXPECT_EQ(s.support->impact, Vec3(0, 0, 2.25f));
        s.w.engine().frame(0.02);
        EXPECT_FALSE(s.support->isForce);
        EXPECT_EQ(s.support->impactTarget.tryGet(), s.body);
        Vec3 momentum = s.probe.change() * s.body->mass;
        EXPECT_NEAR(momentum.x, c.impulse.x, 1e-3f);
        EXPECT_NEAR(momentum.y, c.impulse.y, 1e-2f);
        EXPECT_NEAR(momentum.z, c.impulse.z, 1e-3f);
        s.w.engine().frame(0.02);
        EXPECT_NEAR(glm::length(s.probe.change()), 0.0f, 1e-6f);  // once only
    }
}

// The race's runners hold their root upright every frame: that rewrites every bone's world pose
// with the pose it has, which must neither count as code placing the thrown bodies (they would
// lose the substeps their joints need) nor keep them awake once they lie still.
TEST(RagdollHelprSupport, AThrownRunnerHeldUprightFliesWithTheSubstepsAndSleepsOnceStill) {
    for (const bool heldUpright : {false, true}) {
        SCOPED_TRACE(testing::Message() << "held upright " << heldUpright);
        Struck s;
        if (heldUpright) s.runner->addComponent<game::RotationFix>();
        auto bodies = s.runner->getComponentsInChildren<eng::RigidBody>();
        s.hit(true);
        int awakeSteps = 0;
        double asleepAt = -1;
        for (int i = 0; i < 300 && asleepAt < 0; ++i) {
            s.w.engine().frame(0.02);
            const bool awake = std::any_of(bodies.begin(), bodies.end(), [](auto* b) { return !b->isSleeping(); });
            if (awake) {
                ++awakeSteps;
                EXPECT_EQ(s.w.physics().lastSubsteps(), 3) << "frame " << i;
            } else {
                asleepAt = 0.02 * (i + 1);
            }
        }
        EXPECT_GT(awakeSteps, 25) << "it flew and landed";
        EXPECT_GT(asleepAt, 0) << "lying still, it sleeps within 6 s of the throw (3 s of it in the air)";
        s.w.run(0.5);
        for (auto* b : bodies) EXPECT_TRUE(b->isSleeping()) << b->gameObject().name();
        EXPECT_EQ(s.w.physics().lastSubsteps(), 1);
        // A real move of the root still carries the bodies with it.
        const Vec3 hips = s.body->transform().position();
        s.runner->transform().translate({1, 0, 0});
        s.w.engine().frame(0.02);
        EXPECT_NEAR(s.body->transform().position().x, hips.x + 1, 1e-3f);
        EXPECT_FALSE(s.body->isSleeping());
    }
}

TEST(RagdollHelprSupport, HitsWhileRagdolledOrBlendingAreDropped) {
    for (RagdollState during : {RagdollState::ragdolled, RagdollState::blendToAnim}) {
        SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(during));
        Struck s;
        auto& gm = s.w.addRaceController();
        s.helper->isPlayer = true;
        s.hit(true);
        s.w.run(0.5);
        if (during == RagdollState::blendToAnim) s.helper->ragdolled(false);
        ASSERT_EQ(s.helper->state, during);
        const int pulses = s.pulses;
        gm.ZoomCam = false;
        s.helper->SEtActiveOff();
        eng::LogCapture log(s.w.engine().log());
        s.hit(true, true);
        EXPECT_FALSE(s.support->isForce);
        EXPECT_EQ(s.helper->state, during);
        s.w.engine().frame(0.02);
        EXPECT_NEAR(glm::length(s.probe.change()), 0.0f, 1e-6f);
        EXPECT_EQ(s.pulses, pulses);
        EXPECT_FALSE(gm.ZoomCam);
        EXPECT_FALSE(log.contains("Comer HEre"));
        for (auto& t : s.helper->_particalSystem) EXPECT_FALSE(t->enabled());
    }
}

TEST(RagdollHelprSupport, FeedbackDependsOnWhoseRunnerIsStruck) {
    struct Case {
        bool isPlayer, isLastPlayer, isPlayerArg;
        int pulses;
        bool zoom;
        float timeScale;
        bool logLine;
    } cases[] = {
        {false, false, false, 0, false, 1.0f, false},  // an AI runner
        {false, false, true, 0, false, 1.0f, true},    // the argument only decides the log line
        {true, false, true, 1, true, 1.0f, true},      // the player's runner
        {false, true, false, 1, false, 0.5f, false},   // the finale runner
        {true, true, false, 2, true, 0.5f, false},     // both flags: both groups
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.isPlayer << " last " << c.isLastPlayer << " arg "
                                        << c.isPlayerArg);
        Struck s;
        auto& gm = s.w.addRaceController();
        s.helper->isPlayer = c.isPlayer;
        s.helper->isLastPlayer = c.isLastPlayer;
        eng::LogCapture log(s.w.engine().log());
        s.hit(true, c.isPlayerArg);
        // The contact call only stores the feedback: it plays after the physics step.
        EXPECT_EQ(s.pulses, 0);
        EXPECT_FALSE(gm.ZoomCam);
        EXPECT_EQ(s.w.engine().time().timeScale(), 1.0f);
        s.w.engine().frame(0.02);
        EXPECT_EQ(s.pulses, c.pulses);
        EXPECT_EQ(gm.ZoomCam, c.zoom);
        EXPECT_EQ(s.w.engine().time().timeScale(), c.timeScale);
        EXPECT_EQ(log.count("Comer HEre"), c.logLine ? 1 : 0);
        for (auto& t : s.helper->_particalSystem) EXPECT_TRUE(t->enabled());
        EXPECT_EQ(s.helper->state, RagdollState::ragdolled);
    }
}

// At 0.1 s the call is refused and the runner stays a ragdoll; at 0.3 s, past the 0.25 s wait, it
// starts the blend.
TEST(RagdollHelprSupport, MayGetUpAQuarterSecondAfterTheHit) {
    struct Case {
        double at;
        RagdollState after;
    } cases[] = {{0.1, RagdollState::ragdolled}, {0.3, RagdollState::blendToAnim}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "get-up call at " << c.at);
        Struck s;
        s.hit(true);
        s.w.run(c.at);
        EXPECT_EQ(s.helper->MakeItUp, c.at > 0.25);
        s.support->BackTonormal();
        EXPECT_EQ(s.helper->state, c.after);
        // False for two reasons: not yet granted in the first case, used up by getting up in the
        // second.
        EXPECT_FALSE(s.helper->MakeItUp);
    }
}

// The helper's own `BackToNormal` does not ask for permission and does not cancel the pending
// grant. That still arrives by 0.3 s after the hit, and remains set at 1.3 s because nothing uses
// it.
TEST(RagdollHelprSupport, PermissionStillComesAfterAnEarlierGetUp) {
    Struck s;
    s.hit(true);
    s.w.run(0.1);
    s.helper->BackToNormal();  // another route (the race monitor at the finish)
    EXPECT_FALSE(s.helper->MakeItUp);
    s.w.run(0.2);
    EXPECT_TRUE(s.helper->MakeItUp);
    s.w.run(1.0);
    EXPECT_TRUE(s.helper->MakeItUp);
}
