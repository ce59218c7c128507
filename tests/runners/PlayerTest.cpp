// The player's runner through the engine: placement, the sideways step with the joystick, facing,
// the ragdolled crawl of the first child, the projection object and the run parameter.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "race/RaceTestSupport.h"
#include "ragdoll/RagdollHelper.h"
#include "runners/Player.h"

namespace {

using test::kStepDt;

struct PlayerRunner : ::testing::Test {
    std::unique_ptr<eng::Engine> engine = test::makeGameEngine(test::fixturesDir());
    game::Player* player = nullptr;
    eng::Animator* anim = nullptr;
    game::RagdollHelper* rag = nullptr;
    eng::GameObject* projection = nullptr;

    void SetUp() override {
        ASSERT_TRUE(engine->scenes().loadNow("race_runners.json"));
        auto* root = engine->find("PlayerRunner");
        player = root->getComponent<game::Player>();
        anim = root->getComponent<eng::Animator>();
        rag = root->getComponent<game::RagdollHelper>();
        for (const auto& o : engine->objects())
            if (o->name() == "Projection") projection = o.get();
        player->_pos = &engine->find("Start")->transform();
        player->setEnabled(true);
        engine->frame(kStepDt);
    }
    eng::Transform& root() { return player->transform(); }
    eng::Transform& child() { return root().child(0); }
};

TEST_F(PlayerRunner, EnablingPlacesTheRunnerOnItsStartPoint) { EXPECT_EQ(root().position(), eng::Vec3(1.5f, 0, 2)); }

TEST_F(PlayerRunner, StepsSidewaysAndFacesTheWayItSteps) {
    test::Stick stick(*engine);
    struct Case {
        float h;
        float dx;  // expected step per frame
        bool running;
        eng::Vec3 facing;
    } cases[] = {
        {1.0f, 3.0f * 0.02f, true, {1, 0, 0}},
        {-0.5f, -1.5f * 0.02f, true, {-1, 0, 0}},
        {0.0f, 0.0f, false, {-1, 0, 0}},  // released: no turn, keeps the last facing
    };
    for (const auto& c : cases) {
        stick.set(c.h);
        engine->frame(kStepDt);  // the input step reads the stick, the tick may lag one frame
        const eng::Vec3 before = root().position();
        engine->frame(kStepDt);
        EXPECT_NEAR(root().position().x - before.x, c.dx, 1e-5) << c.h;
        EXPECT_EQ(root().position().z, before.z) << c.h;
        EXPECT_EQ(anim->GetBool("Running"), c.running) << c.h;
        EXPECT_NEAR(glm::dot(root().forward(), c.facing), 1.0f, 1e-5) << c.h;
    }
}

// Where a transform stands when the physics of a frame runs: its physics tick comes just before
// the world step, which takes code-written transforms as they are then.
struct PhysicsSees : eng::Component {
    eng::Transform* watched = nullptr;
    float x = 0;
    void onPhysicsTick() override { x = watched->position().x; }
};

TEST_F(PlayerRunner, TheStepLandsBeforeThePhysicsOfItsFrame) {
    auto& seen = engine->createObject("PhysicsSees").addComponent<PhysicsSees>();
    seen.watched = &root();
    test::Stick stick(*engine);
    stick.set(1.0f);
    engine->frame(kStepDt);
    const float before = root().position().x;
    engine->frame(kStepDt);  // one physics step in this frame
    EXPECT_NEAR(root().position().x - before, 3.0f * 0.02f, 1e-5);
    EXPECT_EQ(seen.x, root().position().x) << "the world step saw the runner where this frame's stick put it";
}

TEST_F(PlayerRunner, AStepTooSmallToTurnStillMoves) {
    test::Stick stick(*engine);
    stick.set(-1.0f);
    engine->frame(kStepDt);
    engine->frame(kStepDt);
    const eng::Quat facing = root().rotation();
    stick.set(1e-4f);  // 0.01 px of the 100 px radius: a step of 6e-6 units
    engine->frame(kStepDt);
    const eng::Vec3 before = root().position();
    engine->frame(kStepDt);
    EXPECT_GT(root().position().x, before.x);
    EXPECT_EQ(root().rotation(), facing);
}

TEST_F(PlayerRunner, RagdolledItMovesItsFirstChildAtTwoThirdsSpeedAndShowsTheProjection) {
    ASSERT_NE(projection, nullptr);
    EXPECT_FALSE(projection->activeInHierarchy());
    rag->ragdolled(true);
    test::Stick stick(*engine);
    stick.set(-1.0f);
    engine->frame(kStepDt);
    EXPECT_TRUE(projection->activeInHierarchy());
    const eng::Vec3 rootBefore = root().position();
    const eng::Vec3 childBefore = child().position();
    engine->frame(kStepDt);
    EXPECT_EQ(root().position(), rootBefore);
    EXPECT_NEAR(child().position().x - childBefore.x, -3.0f / 1.5f * 0.02f, 1e-3);
    EXPECT_NEAR(glm::dot(child().forward(), eng::Vec3(-1, 0, 0)), 1.0f, 1e-4);
    EXPECT_TRUE(anim->GetBool("Running"));  // the parameter follows the stick while ragdolled too

    // Getting up: the blend back still counts as ragdolled; the projection goes with its end.
    stick.set(0.0f);
    rag->BackToNormal();
    engine->frame(kStepDt);
    EXPECT_TRUE(rag->ragdolled());
    EXPECT_TRUE(projection->activeInHierarchy());
    while (rag->ragdolled()) engine->frame(kStepDt);
    engine->frame(kStepDt);
    EXPECT_FALSE(projection->activeInHierarchy());
    stick.set(1.0f);
    engine->frame(kStepDt);
    const eng::Vec3 rb = root().position();
    engine->frame(kStepDt);
    EXPECT_NEAR(root().position().x - rb.x, 3.0f * 0.02f, 1e-5);
}

TEST_F(PlayerRunner, DisablingStopsTheRunAnimationAtOnce) {
    test::Stick stick(*engine);
    stick.set(1.0f);
    engine->frame(kStepDt);
    engine->frame(kStepDt);
    ASSERT_TRUE(anim->GetBool("Running"));
    player->setEnabled(false);
    EXPECT_FALSE(anim->GetBool("Running"));
}

}  // namespace
