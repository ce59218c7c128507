// The headless races loop on the small race scene: the race end is brought about by hand (that
// scene's runner cannot finish), the rest is the program's own path: the print of the shown panel,
// the autopilot's tap, the reload, the next race, and the guard against a race that never ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/RaceSession.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "race/GameManager.h"
#include "support/GameEngine.h"

namespace {

using test::kDt;

class RaceSessionScene : public ::testing::Test {
protected:
    void SetUp() override {
        engine = test::makeGameEngine(test::fixturesDir(), 3, options);
        engine->scenes().setBuildList({{"menu", "core_next.json"}, {"2", "pilot_race.json"}});
        ASSERT_TRUE(engine->scenes().loadNowIndex(1));
        log = std::make_unique<eng::LogCapture>(engine->log());
        out = open_memstream(&buffer, &size);
    }
    void TearDown() override {
        std::fclose(out);
        std::free(buffer);
        log.reset();
        engine.reset();
    }
    std::string printed() {
        std::fflush(out);
        return std::string(buffer, size);
    }
    /// Runs the session for `seconds` of game time or until it is done.
    void play(app::RaceSession& s, double seconds) {
        const double end = engine->time().time() + seconds - 1e-9;
        while (!s.done() && engine->time().time() < end) s.step(kDt);
    }
    /// Runs until the next scene load (at most 5 s of game time).
    void playUntilLoad(app::RaceSession& s) {
        const int loads = engine->scenes().loadCount();
        const double end = engine->time().time() + 5.0;
        while (!s.done() && engine->scenes().loadCount() == loads && engine->time().time() < end) s.step(kDt);
    }
    /// The race end as the race controller makes it: decided, joystick gone, one panel shown.
    void endRace(int panel) {
        auto& gm = *game::GameManager::_instance;
        gm.isGameOver = true;
        gm._JoyStick->setActive(false);
        gm.PanelActiveDeActive(panel);
    }

    app::Options options = test::headlessOptions();
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::LogCapture> log;
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = nullptr;
};

TEST_F(RaceSessionScene, PrintsEachShownPanelThenTapsOnAndStopsAfterTheLastRacesButton) {
    options.races = 2;
    app::RaceSession session(*engine, options, out);
    play(session, 3.0);
    endRace(2);
    playUntilLoad(session);  // printed at once, tapped after a moment, reloaded
    ASSERT_EQ(session.reports().size(), 1u);
    EXPECT_FALSE(session.done());
    play(session, 2.0);
    endRace(1);
    play(session, 5.0);
    EXPECT_TRUE(session.done());
    EXPECT_FALSE(session.failed());
    EXPECT_EQ(printed(),
              "race 1  level 0  environment 0  round 0  loss  3.0 s\n"
              "1  name0  0000\n2  name1  0001\n3  name2  0002\n4  name3  0003\n"
              "race 2  level 0  environment 0  round 0  win  2.0 s\n"
              "1  name0  0000\n2  name1  0001\n3  name2  0002\n4  name3  0003\n");
    // The win's button stored the next level before the run ended; the loss stored nothing.
    EXPECT_EQ(engine->subsystem<eng::SettingsStore>().getInt("PlayerLevel", -1), 1);
    EXPECT_EQ(engine->subsystem<eng::SettingsStore>().getInt("Roundnumber", -1), 1);
}

TEST_F(RaceSessionScene, JsonHasOneObjectPerRace) {
    options.races = 1;
    options.json = true;
    app::RaceSession session(*engine, options, out);
    play(session, 1.5);
    endRace(1);
    play(session, 5.0);
    ASSERT_TRUE(session.done());
    const std::string text = printed();
    ASSERT_EQ(text.back(), '\n');
    const auto j = nlohmann::json::parse(text);
    EXPECT_EQ(j.at("race"), 1);
    EXPECT_EQ(j.at("level"), 0);
    EXPECT_EQ(j.at("environment"), 0);
    EXPECT_EQ(j.at("round"), 0);
    EXPECT_EQ(j.at("outcome"), "win");
    EXPECT_EQ(j.at("seconds"), 1.5);
    ASSERT_EQ(j.at("rows").size(), 4u);
    EXPECT_EQ(j.at("rows")[3], (nlohmann::json{{"name", "name3"}, {"distance", "0003"}}));
}

TEST_F(RaceSessionScene, ARaceThatNeverEndsFailsTheRunAtTheTimeLimit) {
    options.races = 1;
    options.raceTimeLimit = 2;
    app::RaceSession session(*engine, options, out);
    play(session, 1.9);
    EXPECT_FALSE(session.done());
    play(session, 0.5);
    EXPECT_TRUE(session.done());
    EXPECT_TRUE(session.failed());
    EXPECT_TRUE(log->contains("race 1 did not end within 2 game seconds"));
    EXPECT_EQ(printed(), "");
}

}  // namespace
