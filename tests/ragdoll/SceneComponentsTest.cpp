#include <cmath>

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/AssetStore.h"
#include "ragdoll/Ball.h"
#include "ragdoll/BallShooter.h"
#include "ragdoll/RagdollWorld.h"
#include "runners/AIPlayer.h"

using eng::Vec3;
using game::RagdollState;
using test::RagdollWorld;

namespace {

std::vector<eng::GameObject*> named(eng::Engine& e, const std::string& name) {
    std::vector<eng::GameObject*> out;
    for (const auto& o : e.objects())
        if (o->name() == name && !o->destroyed()) out.push_back(o.get());
    return out;
}

/// The player's runner standing over a get-up zone, with a race controller, after its set-up.
eng::GameObject& playerRunnerOverZone(RagdollWorld& w) {
    w.addRaceController();
    w.addFixture("ragdoll_zone.json");
    eng::GameObject& runner = w.addRunner({0.5f, 0.6f, 0.3f});
    w.run(0.04);
    RagdollWorld::helper(runner).isPlayer = true;
    return runner;
}

}  // namespace

TEST(MakeCharacterBack, ALandedRunnerGetsItsEffectAndStandsUpOnceAllowed) {
    // Effects 0..2 belong to the AI runners numbered 1..3, effect 3 to the player's runner; a
    // runner that is neither gets nothing and stays down.
    struct Case {
        bool isPlayer;
        int aiNumber;  // 0: no AIPlayer on the runner
        const char* effect;
    } cases[] = {{true, 0, "GetUpEffect3"}, {false, 2, "GetUpEffect1"}, {false, 0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.isPlayer << " AInumber " << c.aiNumber);
        RagdollWorld w;
        w.addRaceController();
        w.addFixture("ragdoll_zone.json");
        eng::GameObject& runner = w.addRunner({0.5f, 0.6f, 0.3f});
        if (c.aiNumber) {
            auto& ai = runner.addComponent<game::AIPlayer>();
            ai.setEnabled(false);
            ai.AInumber = c.aiNumber;
        }
        w.run(0.04);
        auto& h = RagdollWorld::helper(runner);
        h.isPlayer = c.isPlayer;
        auto& support = RagdollWorld::hips(runner).requireComponent<game::RagdollHelprSupport>();
        support.MakeItRagdoll({0, 0, 0}, {0, 1, 0}, 0.0f, false, true);  // dropped, not thrown
        const double hitAt = w.engine().time().time();
        while (h.state == RagdollState::ragdolled && w.engine().time().time() < hitAt + 3) w.engine().frame(0.01);
        int copies = 0;
        for (int i = 0; i < 4; ++i)
            copies += static_cast<int>(named(w.engine(), "GetUpEffect" + std::to_string(i)).size());
        if (!c.effect) {
            EXPECT_EQ(h.state, RagdollState::ragdolled);
            EXPECT_EQ(copies, 0);
            continue;
        }
        ASSERT_EQ(h.state, RagdollState::blendToAnim) << "never got up";
        EXPECT_GT(w.engine().time().time() - hitAt, 0.25);
        // One copy for each tagged part that touched the zone (the shins may land before the hips,
        // while getting up is not yet allowed), each the runner's own effect where its part lay.
        auto mine = named(w.engine(), c.effect);
        ASSERT_GE(mine.size(), 1u);
        EXPECT_EQ(copies, static_cast<int>(mine.size()));
        for (const auto* m : mine) {
            const Vec3 p = m->transform().position();
            EXPECT_TRUE(std::abs(p.x) < 2 && std::abs(p.z) < 2 && p.y < 0.4f)
                << "not on the zone: " << p.x << " " << p.y << " " << p.z;
        }
        // The copy made as the runner got up lasts 2 s; the earlier ones go before it.
        w.run(1.9);
        EXPECT_GE(named(w.engine(), c.effect).size(), 1u);
        w.run(0.15);
        EXPECT_TRUE(named(w.engine(), c.effect).empty());
    }
}

// A runner can come to rest kneeling, its hips held off the ground by its folded legs; its shins
// are tagged too, so a zone under them raises it. Here the zone cannot meet the torso at all.
TEST(MakeCharacterBack, ARunnerWhoseShinsLieOnTheZoneGetsUp) {
    RagdollWorld w;
    w.addRaceController();
    w.addFixture("ragdoll_zone.json");
    eng::GameObject& zone = *w.engine().find("GetUpZone");
    zone.setLayer(11);
    w.physics().ignoreLayerCollision(8, 11);
    eng::GameObject& runner = w.addRunner({0.5f, 0.6f, 0.3f});
    w.run(0.04);
    auto& h = RagdollWorld::helper(runner);
    h.isPlayer = true;
    // A small throw straight up: the runner leaves the zone and comes down after getting up is allowed.
    RagdollWorld::hips(runner).requireComponent<game::RagdollHelprSupport>().MakeItRagdoll({0, 0, 0}, {0, 1, 0}, 1.0f,
                                                                                           false, true);
    const double hitAt = w.engine().time().time();
    while (h.state == RagdollState::ragdolled && w.engine().time().time() < hitAt + 3) w.engine().frame(0.01);
    EXPECT_EQ(h.state, RagdollState::blendToAnim) << "never got up";
    EXPECT_GT(w.engine().time().time() - hitAt, 0.25);
}

// A runner that came to rest on the zone before it was allowed up has no new contact to wait for.
TEST(MakeCharacterBack, ARunnerRestingOnTheZoneGetsUpWhenAllowed) {
    RagdollWorld w;
    eng::GameObject& runner = playerRunnerOverZone(w);
    auto& h = RagdollWorld::helper(runner);
    h.SEtActiveOn();
    h.ragdolled(true);  // thrown, without the impact's quarter-second permission
    // At rest: every effect of the landing (each lasts 2 s) has gone, so no contact began since.
    const double thrownAt = w.engine().time().time();
    w.run(0.5);
    ASSERT_FALSE(named(w.engine(), "GetUpEffect3").empty()) << "the runner did not land on the zone";
    do w.run(0.1);
    while (!named(w.engine(), "GetUpEffect3").empty() && w.engine().time().time() < thrownAt + 10);
    ASSERT_TRUE(named(w.engine(), "GetUpEffect3").empty()) << "the runner never came to rest";
    ASSERT_EQ(h.state, RagdollState::ragdolled);
    h.MakeItUp = true;
    w.run(0.1);
    EXPECT_EQ(h.state, RagdollState::blendToAnim) << "stays down on the zone";
    EXPECT_EQ(named(w.engine(), "GetUpEffect3").size(), 1u);
}

// The permission comes a quarter of a second into a throw, often while a foot still drags on the
// zone: a runner that is still moving then stays down until it has settled.
TEST(MakeCharacterBack, ARunnerStillMovingOnTheZoneWhenAllowedGetsUpOnceSettled) {
    RagdollWorld w;
    eng::GameObject& runner = playerRunnerOverZone(w);
    auto& h = RagdollWorld::helper(runner);
    h.ragdolled(true);
    w.run(0.5);
    ASSERT_FALSE(named(w.engine(), "GetUpEffect3").empty()) << "the runner did not land on the zone";
    auto& hips = *RagdollWorld::hips(runner).getComponent<eng::RigidBody>();
    hips.setVelocity({2.0f, 0, 0});  // dragged along the zone
    h.MakeItUp = true;
    w.run(0.05);
    EXPECT_EQ(h.state, RagdollState::ragdolled) << "raised while it still slides";
    const double allowedAt = w.engine().time().time();
    while (h.state == RagdollState::ragdolled && w.engine().time().time() < allowedAt + 4) w.run(0.02);
    EXPECT_EQ(h.state, RagdollState::blendToAnim) << "stays down on the zone";
    for (const eng::RigidBody* b : runner.getComponentsInChildren<eng::RigidBody>())
        EXPECT_LT(glm::length(b->velocity()), 1e-4f) << "kinematic again once it rises";
}

TEST(MakeCharacterBack, ARunnerThatIsNotRagdolledIsLeftAlone) {
    RagdollWorld w;
    w.addFixture("ragdoll_zone.json");
    eng::GameObject& runner = w.addRunner({0.5f, 0.6f, 0.3f});
    w.run(0.04);
    runner.transform().setPosition({0.5f, 0.0f, 0.3f});  // animated, its kinematic feet on the zone
    w.run(0.5);
    EXPECT_EQ(RagdollWorld::helper(runner).state, RagdollState::animated);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(named(w.engine(), "GetUpEffect" + std::to_string(i)).empty());
}

TEST(Ball, KnocksTheCharacterOverAndBackAndPushesTheStruckPart) {
    struct Case {
        const char* wall;
        RagdollState after;
    } cases[] = {{nullptr, RagdollState::blendToAnim}, {"ragdoll_ball_wall.json", RagdollState::animated}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wall ? "behind a wall tagged Plane" : "in the open");
        RagdollWorld w;
        if (c.wall) w.addFixture(c.wall);
        // The ball flies towards the world origin, where the runner's hips are.
        eng::GameObject& runner = w.addRunner({0, -0.52f, 0});
        w.addFixture("ragdoll_ball.json");
        auto& ball = w.engine().find("Ball")->requireComponent<game::Ball>();
        w.engine().frame(0.01);
        EXPECT_EQ(ball._rboy.tryGet(), &ball.gameObject().requireComponent<eng::RigidBody>());
        EXPECT_NEAR(ball._rboy->velocity().z, 2.0f * 10.0f / ball._rboy->mass, 1e-3f);  // impulse -10 x position
        double struckAt = -1;
        Vec3 ballAt{0.0f};
        for (int i = 0; i < 60 && struckAt < 0; ++i) {
            Vec3 before = ball.transform().position();
            w.engine().frame(0.01);
            if (ball.impactEndTime > 0) struckAt = w.engine().time().time(), ballAt = before;
        }
        auto& h = RagdollWorld::helper(runner);
        EXPECT_EQ(h.state, c.after);
        if (c.after == RagdollState::animated) {
            EXPECT_LT(struckAt, 0.0);
            continue;
        }
        ASSERT_GT(struckAt, 0.0);
        EXPECT_NEAR(ball.impactEndTime, struckAt + 0.25, 0.011);
        EXPECT_LT(glm::length(ball.impact - ballAt * -2.0f), 0.2f);
        ASSERT_TRUE(ball.impactTarget.tryGet());
        EXPECT_TRUE(ball.impactTarget->transform().isChildOf(runner.transform()));
    }
}

TEST(BallShooter, FiresABallWhenSGoesDown) {
    RagdollWorld w;
    eng::GameObject& muzzle = w.engine().createObject("Muzzle");
    muzzle.transform().setPosition({3, 1, -4});
    eng::GameObject& shooter = w.engine().createObject("Shooter");
    auto& s = shooter.addComponent<game::BallShooter>();
    s._ball = &w.engine().assets().templateRoot("templates/impact_ball.json");
    s._tra = &muzzle.transform();
    auto& input = w.engine().subsystem<eng::Input>();
    w.engine().frame(0.02);
    input.injectKeyDown(eng::Key::S);
    w.engine().frame(0.02);
    auto balls = named(w.engine(), "Ball");
    ASSERT_EQ(balls.size(), 1u);
    w.engine().frame(0.02);  // still held: no second ball
    input.injectKeyUp(eng::Key::S);
    input.injectKeyDown(eng::Key::A);
    w.engine().frame(0.02);
    EXPECT_EQ(named(w.engine(), "Ball").size(), 1u);
}
