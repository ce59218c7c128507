// The camera's stand-ins for the computer runners: on the runner while it is near the player's,
// held at the edge of the box around the player's runner when it is not; and on the real race
// scene the player's runner stays in the picture while the others run away from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "race/GameManager.h"
#include "race/RaceTestSupport.h"

namespace {

using test::kDt;

TEST(FramingProxy, FollowsItsTargetWithinTheBoxAroundItsAnchor) {
    auto engine = test::makeGameEngine(test::fixturesDir());
    ASSERT_TRUE(engine->scenes().loadNow("race_framing_proxy.json"));
    eng::Transform& anchor = engine->find("Anchor")->transform();
    eng::Transform& runner = engine->find("Runner")->transform();
    eng::Transform& proxy = engine->find("Proxy")->transform();
    struct Case {
        eng::Vec3 anchor, runner, expected;
    };
    const Case cases[] = {
        {{1, 0, 2}, {2, 0.5f, 5}, {2, 0.5f, 5}},  // inside: on the runner
        {{1, 0, 2}, {1, 0, 30}, {1, 0, 6}},       // far ahead: at the front face
        {{1, 0, 2}, {-9, 0, -9}, {-1, 0, -1}},    // behind on the left: at that corner
        {{1, 0, 2}, {1, 7, 2}, {1, 1.5f, 2}},     // thrown high
        {{10, 0, 20}, {1, 0, 2}, {8, 0, 17}},     // the anchor ran off: the box went with it
        {{10, 0, 20}, {9.5f, -0.5f, 21}, {9.5f, -0.5f, 21}},
    };
    for (const Case& c : cases) {
        anchor.setPosition(c.anchor);
        runner.setPosition(c.runner);
        engine->frame(kDt);
        EXPECT_LT(eng::math::distance(proxy.position(), c.expected), 1e-5f)
            << "runner " << c.runner.x << " " << c.runner.y << " " << c.runner.z;
    }
    // Without a target it stays where it is.
    EXPECT_EQ(engine->find("Lost")->transform().position(), eng::Vec3(5, 5, 5));
}

TEST(FramingProxy, ThePlayersRunnerStaysInThePictureWhileTheOthersRunAway) {
    auto engine = test::makeGameEngine(test::contentDir(), 3);
    engine->scenes().loadBuildList();
    ASSERT_TRUE(engine->scenes().loadNow("2"));
    game::GameManager& gm = *game::GameManager::_instance;
    const eng::Transform& player = *gm._players.at(0);
    // Nobody touches the stick: the player's runner stands at the start while the computer
    // runners run to the finish and beyond. 30 s, so that one knocked down by a car or two on
    // the way still gets there (after 25 s none had in 3 of seeds 1 to 8).
    float worstX = 0.5f, worstY = 0.5f;
    for (int i = 0; i < 60 * 30; ++i) {
        engine->frame(kDt);
        if (i < 30) continue;  // the camera glides in from where the scene put it
        const eng::Camera& cam = *eng::Camera::main(*engine);
        const eng::Vec3 s = cam.worldToScreenPoint(player.position());
        const float x = s.x / static_cast<float>(cam.pixelWidth());
        const float y = 1.0f - s.y / static_cast<float>(cam.pixelHeight());  // from the top
        ASSERT_GT(s.z, 0.0f) << "frame " << i;
        if (std::abs(x - 0.5f) > std::abs(worstX - 0.5f)) worstX = x;
        if (std::abs(y - 0.5f) > std::abs(worstY - 0.5f)) worstY = y;
    }
    float ahead = 0;
    for (size_t k = 1; k < 4; ++k) ahead = std::max(ahead, gm._players.at(k)->position().z - player.position().z);
    EXPECT_GT(ahead, 12.0f) << "the others ran away";
    // Clear of the screen's sides, of the bars at the top and of the thumb on the joystick.
    EXPECT_GT(worstX, 0.1f);
    EXPECT_LT(worstX, 0.9f);
    EXPECT_GT(worstY, 0.25f);
    EXPECT_LT(worstY, 0.85f);
}

}  // namespace
