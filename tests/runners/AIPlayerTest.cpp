// The computer-controlled runner through the engine: names by number, placement, the approach,
// arrival at 0.02, the pause by level, the ragdolled state, and the run stopped on disabling.
#include <gtest/gtest.h>

#include <set>

#include "platform/anim/Animator.h"
#include "race/GameManager.h"
#include "race/RaceTestSupport.h"
#include "ragdoll/RagdollHelper.h"
#include "runners/AIPlayer.h"

namespace {

using test::kStepDt;

// Each load() replaces the engine, so pointers and references taken from an earlier load must not
// be used after the next one.
struct AIRunner : ::testing::Test {
    std::unique_ptr<eng::Engine> engine;
    game::AIPlayer* ai = nullptr;
    eng::Transform* points = nullptr;

    // Leaves enabling to the test, so that level, number and points are in place before the runner
    // starts. A failed ASSERT here returns from load() alone, not from the test that called it.
    void load(uint32_t seed = 1, int number = 2, int level = 0) {
        engine = test::makeGameEngine(test::fixturesDir(), seed);
        ASSERT_TRUE(engine->scenes().loadNow("race_runners.json"));
        game::GameManager::_instance->PlayerLevel = level;
        ai = engine->find("AiRunner")->getComponent<game::AIPlayer>();
        points = &engine->find("Points")->transform();
        ai->AInumber = number;
        ai->_pos = points;
    }
    /// Every point at one world spot, so the random pick does not matter.
    void allPointsAt(float x) {
        // The parent of the points stands at x 0.361, so that much is taken off: for x = -1 the
        // local value is -1.361, and -1.361 + 0.361 = -1.
        for (eng::Transform* c : points->children()) c->setLocalPosition({x - 0.361f, 0, 0});
    }
    eng::Transform& root() { return ai->transform(); }
};

TEST_F(AIRunner, TakesANameFromTheListOfItsNumber) {
    std::set<std::string> seen;
    for (uint32_t seed = 1; seed <= 80 && seen.size() < 6; ++seed) {
        load(seed, 2);
        ai->setEnabled(true);
        engine->frame(kStepDt);
        seen.insert(ai->Playername);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Tia", "Rad", "Alex", "Marie", "Pauline", "Bart"}));
}

TEST_F(AIRunner, ANumberOutsideOneToThreeKeepsTheDesignerNameButStillPlaces) {
    for (int number : {0, 4}) {
        load(1, number);
        ai->Playername = "Designer";
        ai->setEnabled(true);
        engine->frame(kStepDt);
        EXPECT_EQ(ai->Playername, "Designer") << number;
        EXPECT_EQ(ai->_points.size(), 5u);
        // Placed on child AInumber before the first approach step.
        EXPECT_NEAR(root().position().z, points->child(number).position().z, 1e-6) << number;
    }
}

TEST_F(AIRunner, ArrivesAtExactlyTwoHundredthsAndFacesTheCourse) {
    load();
    allPointsAt(0.0f);
    ai->setEnabled(true);
    root().setPosition({0.02f, 0, 0});
    root().setRotation(eng::math::lookRotation({1, 0, 0}));
    engine->frame(kStepDt);
    EXPECT_FALSE(ai->isRunning);
    EXPECT_EQ(root().rotation(), eng::math::kIdentity);
    EXPECT_EQ(root().position(), eng::Vec3(0.02f, 0, 0));  // no approach step on arrival

    load();
    allPointsAt(0.0f);
    ai->setEnabled(true);
    root().setPosition({0.021f, 0, 0});
    engine->frame(kStepDt);
    EXPECT_TRUE(ai->isRunning);
    EXPECT_LT(root().position().x, 0.021f);
}

TEST_F(AIRunner, ApproachesItsPointByTwiceTheFrameTimeOfTheGap) {
    load();
    allPointsAt(-1.0f);
    ai->setEnabled(true);
    root().setPosition({1.0f, 0, 0});
    engine->frame(kStepDt);
    EXPECT_NEAR(root().position().x, 1.0f - 2.0f * 0.04f, 1e-5);  // 4 % of the 2-unit gap
    EXPECT_NEAR(glm::dot(root().forward(), eng::Vec3(-1, 0, 0)), 1.0f, 1e-5);
    EXPECT_EQ(points->position(), eng::Vec3(0.361f, 0, root().position().z));
}

TEST_F(AIRunner, PausesLongerAtLowLevels) {
    struct Case {
        int level;
        double pause;
    } cases[] = {{9, 3.0}, {10, 2.0}, {20, 2.0}, {21, 1.0}};
    for (const auto& c : cases) {
        load(1, 2, c.level);
        allPointsAt(1.0f);  // stands on its point: arrives in the first tick
        ai->setEnabled(true);
        engine->frame(kStepDt);
        ASSERT_FALSE(ai->isRunning) << c.level;
        const double arrived = engine->time().time();
        while (!ai->isRunning && engine->time().time() < arrived + 5) engine->frame(kStepDt);
        EXPECT_NEAR(engine->time().time() - arrived, c.pause, kStepDt + 1e-9) << c.level;
    }
}

TEST_F(AIRunner, RagdolledItNeitherMovesNorSwitchesTheRunButItsPointsFollowIt) {
    load();
    allPointsAt(-1.0f);
    ai->setEnabled(true);
    engine->frame(kStepDt);
    auto* anim = ai->gameObject().getComponent<eng::Animator>();
    ASSERT_TRUE(anim->GetBool("Running"));
    ai->_rag->ragdolled(true);
    ai->isRunning = false;
    root().setPosition({2, 0, 3});
    engine->frame(kStepDt);
    EXPECT_EQ(root().position(), eng::Vec3(2, 0, 3));
    EXPECT_TRUE(anim->GetBool("Running"));
    EXPECT_EQ(points->position(), eng::Vec3(0.361f, 0, 3));
}

TEST_F(AIRunner, DisablingStopsTheRunAnimationAtOnceAndIsHarmlessBeforeTheFirstFrame) {
    load();
    allPointsAt(-1.0f);
    ai->setEnabled(true);
    engine->frame(kStepDt);
    auto* anim = ai->gameObject().getComponent<eng::Animator>();
    ASSERT_TRUE(anim->GetBool("Running"));
    ai->setEnabled(false);
    EXPECT_FALSE(anim->GetBool("Running"));

    // Enabled and disabled again before its first frame: it has no animator yet and stops nothing.
    load();
    allPointsAt(-1.0f);
    ai->setEnabled(true);
    ai->setEnabled(false);
    engine->frame(kStepDt);
    EXPECT_FALSE(ai->gameObject().getComponent<eng::Animator>()->GetBool("Running"));
}

}  // namespace
