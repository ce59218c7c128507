// The group-framing camera: bounding-box centre, critically damped approach without overshoot,
// and the switch to the after-race framing.
#include <gtest/gtest.h>

#include "camera/MultiplayerTargetCamera.h"
#include "platform/core/Log.h"
#include "race/GameManager.h"
#include "race/RaceTestSupport.h"

namespace {

using test::kDt;

// GoogleTest builds a new fixture for each test, so every case gets its own engine and scene, and
// a move or a flag set in one can't leak into the next. `t()` dereferences what `find` returns, so
// the name must exist in the scene.
struct Framing : ::testing::Test {
    std::unique_ptr<eng::Engine> engine = test::makeGameEngine(test::fixturesDir());
    void SetUp() override { ASSERT_TRUE(engine->scenes().loadNow("race_framing.json")); }
    eng::Transform& t(const char* name) { return engine->find(name)->transform(); }
};

TEST_F(Framing, OneTargetSettlesAtItsOffsetWithoutOvershoot) {
    float lastZ = t("OneCamera").position().z;
    for (int i = 0; i < 600; ++i) {
        engine->frame(kDt);
        const float z = t("OneCamera").position().z;
        // Checked every frame because the final distance alone would accept a camera that swung
        // past -6 and came back.
        EXPECT_GE(z, lastZ);
        EXPECT_LE(z, -6.0f);
        lastZ = z;
    }
    EXPECT_NEAR(glm::distance(t("OneCamera").position(), eng::Vec3(0, 5, -6)), 0.0f, 1e-3);
}

TEST_F(Framing, FramesTheCentreOfTheBoundingBoxNotTheMean) {
    eng::Vec3 centre;
    auto* cam = engine->find("ThreeCamera")->getComponent<game::MultiplayerTargetCamera>();
    ASSERT_TRUE(game::MultiplayerTargetCamera::framingCentre(cam->targets, centre));
    EXPECT_EQ(centre, eng::Vec3(5, 0, 0));
    for (int i = 0; i < 30; ++i) engine->frame(kDt);
    // Exact equality works only because there is no distance to close: centre (5, 0, 0) plus (0,
    // 5, -6) is where it already stands.
    EXPECT_EQ(t("ThreeCamera").position(), eng::Vec3(5, 5, -6));  // it started on its framing point
}

TEST_F(Framing, AfterTheFinishItSnapsToItsRotationAndGlidesToTheAfterRaceGroup) {
    engine->frame(kDt);
    game::GameManager::_instance->isGameOver = true;
    const eng::Vec3 before = t("OneCamera").position();
    engine->frame(kDt);
    // Compares where the two rotations look, not their quaternions, since q and -q are the same
    // rotation; roll about the view axis goes unnoticed.
    EXPECT_LT(eng::math::distance(t("OneCamera").rotation() * eng::math::kForward,
                                  eng::math::euler({20, 10, 0}) * eng::math::kForward),
              1e-5f);
    const eng::Vec3 goal(0, 2, 17);
    const eng::Vec3 now = t("OneCamera").position();
    EXPECT_LT(eng::math::distance(now, goal), eng::math::distance(before, goal));
    // Still over 1 away after one frame, so the position glides although the rotation has already
    // snapped.
    EXPECT_GT(eng::math::distance(now, goal), 1.0f);
    for (int i = 0; i < 900; ++i) engine->frame(kDt);
    EXPECT_NEAR(eng::math::distance(t("OneCamera").position(), goal), 0.0f, 1e-3);
}

TEST_F(Framing, WithoutARaceControllerTheCameraStaysQuietlyWhereItIs) {
    engine->frame(kDt);
    const eng::Vec3 placed = t("OneCamera").position();
    engine->destroy(*engine->find("GameManager"));
    eng::LogCapture log(engine->log());
    for (int i = 0; i < 30; ++i) engine->frame(kDt);
    EXPECT_EQ(t("OneCamera").position(), placed);
    // The streamed message is evaluated only on failure, so `front()` never runs on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST_F(Framing, WithoutTargetsTheCameraNeverMoves) {
    // Both rounds share one engine; the second also shows that the after-race rotation isn't
    // applied without targets.
    for (bool over : {false, true}) {
        game::GameManager::_instance->isGameOver = over;
        for (int i = 0; i < 30; ++i) engine->frame(kDt);
        EXPECT_EQ(t("NoTargetCamera").position(), eng::Vec3(7, 7, 7)) << over;
        EXPECT_EQ(t("NoTargetCamera").rotation(), eng::math::kIdentity) << over;
    }
}

}  // namespace
