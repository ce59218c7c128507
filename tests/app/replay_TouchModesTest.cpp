// Every mode is reachable by touch: an input script of taps only, from the menu, opens the
// dismount mode, shoves the runner, stands it up with the on-screen button and goes back to the
// menu, with no key pressed; the menu opened again does not start the start-up services twice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/InputScript.h"
#include "app/ScriptPlayer.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "ragdoll/RagdollHelper.h"
#include "services/Facbook_Plugin.h"
#include "support/GameEngine.h"

namespace {

using test::kDt;
constexpr int kRunnerTapAfter = 60;  // frames into the dismount scene

/// Where the dismount runner's chest shows on the canvas (y down) that many frames into the scene.
eng::Vec2 runnerOnCanvas() {
    auto e = test::makeGameEngine(test::contentDir());
    e->scenes().loadBuildList();
    EXPECT_TRUE(e->scenes().loadNow("dismount"));
    e->runFrames(kRunnerTapAfter, kDt);
    const eng::Camera& camera = *eng::Camera::main(*e);
    const eng::Vec3 p = camera.worldToScreenPoint(e->find("Chest")->transform().position());
    return {p.x, static_cast<float>(camera.pixelHeight()) - p.y};
}

TEST(TouchModes, TapsAloneOpenTheDismountModeStandTheRunnerUpAndGoBackToTheMenu) {
    const eng::Vec2 runner = runnerOnCanvas();
    // The menu's STAIR TUMBLE button, then, in the dismount scene, the runner, STAND UP and MENU.
    const int open = 5, shove = open + 1 + kRunnerTapAfter, standUp = shove + 150, back = standUp + 120;
    const std::string text = R"({"events": [{"frame": )" + std::to_string(open) +
                             R"(, "tap": [360, 1210]}, {"frame": )" + std::to_string(shove) + R"(, "tap": [)" +
                             std::to_string(runner.x) + ", " + std::to_string(runner.y) + R"(]}, {"frame": )" +
                             std::to_string(standUp) + R"(, "tap": [210, 1170]}, {"frame": )" + std::to_string(back) +
                             R"(, "tap": [575, 1170]}]})";
    const app::InputScript script = app::InputScript::parse(text, "taps.json");
    for (const auto& e : script.events) ASSERT_EQ(e.action, app::ScriptEvent::Action::Tap) << "taps only";

    auto engine = test::makeGameEngine(test::contentDir());
    engine->scenes().loadBuildList();
    ASSERT_TRUE(engine->scenes().loadNowIndex(0));
    app::ScriptPlayer player(*engine, script);
    player.start();
    std::vector<std::string> scenes{engine->scenes().currentName()};
    bool down = false, upAgain = false;
    for (int frame = 0; frame <= back + 5; ++frame) {
        player.beforeFrame();
        engine->frame(kDt);
        if (engine->scenes().currentName() != scenes.back()) scenes.push_back(engine->scenes().currentName());
        if (scenes.back() != "dismount") continue;
        const auto& helper = engine->find("Runner")->requireComponent<game::RagdollHelper>();
        if (frame == standUp - 1) down = helper.state == game::RagdollState::ragdolled;
        if (frame == standUp) upAgain = helper.state == game::RagdollState::blendToAnim;
    }
    EXPECT_TRUE(down) << "the tap on the runner shoved it over";
    EXPECT_TRUE(upAgain) << "STAND UP blends it back to its feet";
    EXPECT_EQ(scenes, (std::vector<std::string>{"menu", "dismount", "menu"}));
    // The menu opened again starts the social SDK's plugin no second time.
    int plugins = 0;
    for (eng::Component* c : engine->components()) plugins += dynamic_cast<game::Facbook_Plugin*>(c) && !c->destroyed();
    EXPECT_EQ(plugins, 1);
}

}  // namespace
