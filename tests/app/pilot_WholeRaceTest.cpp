// Whole races on the game's race scene, played by the autopilot through the real engine: what a
// finished race prints, and what its result panel's button does to the stored progress.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Options.h"
#include "app/RaceSession.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "race/GameManager.h"
#include "runners/Player.h"
#include "support/GameEngine.h"

namespace {

using test::kDt;

struct Progress {
    int level, environment, round;
    bool operator==(const Progress&) const = default;
};

class WholeRace : public ::testing::Test {
protected:
    void SetUp() override {
        options.seed = 1;
        options.races = 1;
        engine = test::makeGameEngine(test::contentDir(), options.seed, options);
        engine->scenes().loadBuildList();
    }
    eng::SettingsStore& store() { return engine->subsystem<eng::SettingsStore>(); }
    void storeProgress(Progress p) {
        store().setInt("PlayerLevel", p.level);
        store().setInt("Environnumber", p.environment);
        store().setInt("Roundnumber", p.round);
    }
    Progress stored() {
        return {store().getInt("PlayerLevel", 0), store().getInt("Environnumber", 0), store().getInt("Roundnumber", 0)};
    }
    /// Loads the race scene and plays one race to its button; `idle` seconds pass first with
    /// nobody on the stick.
    app::RaceReport playOne(double idle = 0) {
        if (engine->scenes().currentName() != "2") {
            EXPECT_TRUE(engine->scenes().loadNow("2"));
        }
        session = std::make_unique<app::RaceSession>(*engine, options, nullptr);
        for (double t = 0; t < idle; t += kDt) engine->frame(kDt);
        while (!session->done()) session->step(kDt);
        EXPECT_FALSE(session->failed());
        EXPECT_EQ(session->reports().size(), 1u);
        return session->reports().back();
    }

    /// The name the scene gives the player's runner.
    std::string playerName() const {
        auto& gm = *game::GameManager::_instance;
        return eng::at(gm._players, 0)->parent()->gameObject().requireComponent<game::Player>().Playername;
    }

    app::Options options = test::headlessOptions();
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<app::RaceSession> session;
};

TEST_F(WholeRace, ARunnerThatWaitsLosesAndTheStoreIsUntouched) {
    // By the time it starts, the other three have arrived.
    storeProgress({6, 1, 2});
    const app::RaceReport r = playOne(30);
    EXPECT_FALSE(r.win);
    EXPECT_EQ(r.level, 6);
    EXPECT_EQ(r.environment, 1);
    EXPECT_EQ(r.round, 2);
    EXPECT_EQ(stored(), (Progress{6, 1, 2}));
    EXPECT_EQ(engine->scenes().currentName(), "2") << "the try-again button reloads the race";
    EXPECT_NE(r.rows[0].name, playerName());
}

TEST_F(WholeRace, AWinStoresExactlyTheNextLevelAndALossReplaysIt) {
    // From the last round of an environment, so the round wraps into the next environment. The
    // autopilot usually wins; a lost race in between must leave the store as it was.
    storeProgress({7, 1, 3});
    bool won = false;
    for (int race = 0; race < 4 && !won; ++race) {
        const app::RaceReport r = playOne();
        EXPECT_EQ(r.level, 7);
        EXPECT_EQ(r.environment, 1);
        EXPECT_EQ(r.round, 3);
        won = r.win;
        EXPECT_EQ(r.rows[0].name == playerName(), won);
        EXPECT_EQ(stored(), (won ? Progress{8, 2, 0} : Progress{7, 1, 3}));
    }
    EXPECT_TRUE(won) << "the autopilot lost four races in a row";
}

}  // namespace
