// The autopilot's choices through the real engine: a small race scene with the race controller,
// its panels and joystick, the race's camera and warnings of cars coming, one runner and cars
// driven by the traffic mover over kinematic bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/Autopilot.h"
#include "camera/CameraPicture.h"
#include "dismount/StairDismount.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiRect.h"  // before the joystick, whose fields refer to it
#include "race/GameManager.h"
#include "support/GameEngine.h"

namespace {

using test::kDt;

class AutopilotScene : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    /// A fresh program on a fresh store, at the race scene.
    void start() {
        engine = test::makeGameEngine(test::fixturesDir(), 7);
        engine->scenes().setBuildList({{"menu", "core_next.json"}, {"2", "pilot_race.json"}});
        ASSERT_TRUE(engine->scenes().loadNowIndex(1));
        pilot = std::make_unique<app::Autopilot>(*engine, 7);
    }
    void stop() {
        pilot.reset();
        engine.reset();
    }

    /// Frames, the autopilot looking before each, as the program runs them.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kDt) frame();
    }
    void frame() {
        pilot->update(kDt);
        engine->frame(kDt);
    }
    /// Runs until the car has driven past x (at most 10 s); true when the stick was let go meanwhile.
    bool runUntilCarAt(eng::GameObject& car, float x) {
        bool released = false;
        for (int i = 0; i < 600 && car.transform().position().x < x; ++i) {
            frame();
            if (!released && !stick().held())
                releasedUnseen = !game::CameraPicture(*eng::Camera::main(*engine))
                                      .shows(car.requireComponent<eng::Collider>().bounds());
            released = released || !stick().held();
        }
        return released;
    }
    /// Whether the car was still out of the picture when the stick was let go.
    bool releasedUnseen = false;
    /// A scene object by name, active or not.
    eng::GameObject& object(const std::string& name) {
        for (const auto& o : engine->objects())
            if (o->name() == name) return *o;
        throw eng::NullReference("no object " + name);
    }
    eng::Joystick& stick() { return engine->find("Joystick")->requireComponent<eng::Joystick>(); }
    game::GameManager& gm() { return *game::GameManager::_instance; }

    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<app::Autopilot> pilot;
};

TEST_F(AutopilotScene, HoldsTheStickStraightTowardsTheFinishWhileTheLaneIsClear) {
    run(0.5);
    EXPECT_EQ(pilot->decision(), app::Autopilot::Decision::Run);
    ASSERT_TRUE(stick().held());
    EXPECT_GT(stick().Vertical(), 0.85f);
    EXPECT_EQ(stick().Direction().x, 0.0f);
}

TEST_F(AutopilotScene, LetsGoForACarAboutToCrossAndOnlyWhenStandingIsSafe) {
    // Each car drives +x at 6 units/s from x = -12 across the runner (at x = 0, z = 0).
    const struct {
        const char* car;
        bool letGo;  // before the car reaches the runner's path
    } rows[] = {
        // Its lane begins just ahead: running on meets it, standing does not. (This scene's runner
        // does not move, so the lane lies nearer than a step of running and a stop would take it.)
        {"CarAhead", true},
        {"CarOnRunner", false},  // it comes down the runner's own lane: standing is no escape
        {"CarFar", false},       // two lanes ahead: out of reach within the next moment
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.car);
        stop();
        start();
        run(0.3);
        ASSERT_TRUE(stick().held());
        eng::GameObject& car = object(r.car);
        car.setActive(true);
        // Its footprint reaches 0.95 either side of it: at x = -1 it is about to cross the path.
        EXPECT_EQ(runUntilCarAt(car, -1), r.letGo);
        // The picture shows only a few units either side of the runner: it lets go on the word of
        // the car's marker at the screen's edge, before the car comes into sight.
        if (r.letGo) {
            EXPECT_TRUE(releasedUnseen);
        }
        // Once it has gone by, the runner runs on.
        runUntilCarAt(car, 2.2);
        EXPECT_TRUE(stick().held());
    }
}

TEST_F(AutopilotScene, TapsTheShownPanelsButtonAfterReadingIt) {
    // The win panel's button stores the next level; the try-again panel's only reloads.
    const struct {
        int panel;
        int levelAfter;
    } rows[] = {{1, 1}, {2, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.panel);
        stop();
        start();
        run(0.3);
        ASSERT_TRUE(stick().held());
        const int loads = engine->scenes().loadCount();
        // As the race end does: the joystick goes, a result panel comes.
        gm()._JoyStick->setActive(false);
        gm().PanelActiveDeActive(r.panel);
        run(0.5);
        EXPECT_FALSE(pilot->holding()) << "the finger leaves the stick once a panel is up";
        EXPECT_EQ(pilot->decision(), app::Autopilot::Decision::TapPanel);
        EXPECT_EQ(engine->scenes().loadCount(), loads) << "a person reads the panel first";
        run(0.5);
        EXPECT_EQ(pilot->taps(), 1);
        EXPECT_EQ(engine->scenes().loadCount(), loads + 1);
        EXPECT_EQ(engine->subsystem<eng::SettingsStore>().getInt("PlayerLevel", 0), r.levelAfter);
        // The reloaded race is played again.
        run(0.5);
        EXPECT_TRUE(stick().held());
    }
}

/// The program's engine on the game's content, with the build list read.
std::unique_ptr<eng::Engine> headlessProgram() {
    auto engine = test::makeGameEngine(test::contentDir(), 2);
    engine->scenes().loadBuildList();
    return engine;
}

}  // namespace

TEST(AutopilotMenu, TapsPlayOnTheGamesMenuAndThenRuns) {
    auto engine = headlessProgram();
    ASSERT_TRUE(engine->scenes().loadNow("menu"));
    app::Autopilot pilot(*engine, 2);
    for (int i = 0; i < 120 && engine->scenes().currentName() == "menu"; ++i) {
        pilot.update(kDt);
        engine->frame(kDt);
    }
    EXPECT_EQ(pilot.taps(), 1);
    EXPECT_EQ(engine->scenes().currentName(), "2");
    for (int i = 0; i < 30; ++i) {
        pilot.update(kDt);
        engine->frame(kDt);
    }
    EXPECT_EQ(pilot.decision(), app::Autopilot::Decision::Run);
    EXPECT_TRUE(pilot.holding());
}

TEST(AutopilotDismount, ShovesTheRunnerDownTheStairsAndStandsItUpAgain) {
    auto engine = headlessProgram();
    ASSERT_TRUE(engine->scenes().loadNow("dismount"));
    app::Autopilot pilot(*engine, 2);
    game::StairDismount* controller = nullptr;
    for (const auto& obj : engine->objects())
        if (auto* c = obj->getComponent<game::StairDismount>()) controller = c;
    ASSERT_NE(controller, nullptr);
    for (int i = 0; i < 60 * 12; ++i) {
        pilot.update(kDt);
        engine->frame(kDt);
    }
    EXPECT_GE(pilot.taps(), 2);  // shoved, stood up with Space, shoved again
    EXPECT_GT(controller->score, 0);
}

TEST(AutopilotDismount, EveryShoveStartsFromTheTopAndTheRunnerNeverLeavesTheWorld) {
    // Forty seconds: the runner lands on the grass beyond the stairs every time, and a shove from
    // there would push it on across the grass and off the edge of the ground.
    auto engine = headlessProgram();
    ASSERT_TRUE(engine->scenes().loadNow("dismount"));
    app::Autopilot pilot(*engine, 2);
    eng::GameObject& runner = *engine->find("Runner");
    const eng::Transform& hips = engine->find("Hips")->transform();
    const eng::Vec3 home = runner.transform().position();
    const float topY = hips.position().y;
    int taps = 0, falls = 0;
    float lowest = topY;
    for (int i = 0; i < 60 * 40; ++i) {
        pilot.update(kDt);
        if (pilot.taps() > taps) {
            taps = pilot.taps();
            EXPECT_LT(eng::math::distance(runner.transform().position(), home), 1e-4f) << "tap " << taps;
            if (lowest < topY - 2.5f) ++falls;
            lowest = topY;
        }
        engine->frame(kDt);
        lowest = std::min(lowest, hips.position().y);
        ASSERT_GT(hips.position().y, -0.5f) << "off the world at frame " << i;
    }
    EXPECT_GE(taps, 7);
    EXPECT_GE(falls, taps - 1);  // every shove but the last, still rolling, went down the flight
}
