// Whole races on the real race scene with real physics: a finger holds the joystick, the result
// panel's button is tapped through the UI, and the stored progress is read back.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "race/GameManager.h"
#include "race/RaceTestSupport.h"
#include "ragdoll/RagdollHelper.h"
#include "runners/Player.h"
#include "traffic/TarfficeManager.h"

namespace {

using test::kDt;

struct Result {
    bool win = false;
    std::vector<std::pair<std::string, std::string>> rows;
    bool operator==(const Result&) const = default;
};

struct PlayedRace {
    std::unique_ptr<eng::Engine> engine;
    explicit PlayedRace(uint32_t seed = 7) : engine(test::makeGameEngine(test::contentDir(), seed)) {
        engine->scenes().loadBuildList();
        EXPECT_TRUE(engine->scenes().loadNow("2"));
    }
    game::GameManager& gm() { return *game::GameManager::_instance; }
    eng::SettingsStore& store() { return engine->subsystem<eng::SettingsStore>(); }
    bool shown(int panel) { return gm()._Panels.at(static_cast<size_t>(panel))->activeInHierarchy(); }

    /// Holds the stick until a result panel shows, reads its rows, taps its button and runs the
    /// frame that reloads the scene.
    Result play(double limit = 120) {
        auto& ui = engine->subsystem<eng::UiSystem>();
        auto* ring = gm()._JoyStick->getComponent<eng::Joystick>()->background.tryGet();
        test::Stick stick(*engine, ui.screenCenter(ring->gameObject()), 130);
        const double start = engine->time().time();
        double lying = 0;
        while (!shown(1) && !shown(2) && engine->time().time() - start < limit) {
            // Runs on with a slight lean; thrown, it crawls towards the middle onto a get-up zone.
            const auto& runner = *gm()._players.at(0);
            auto* rag = runner.parent()->gameObject().getComponent<game::RagdollHelper>();
            lying = rag && rag->ragdolled() ? lying + kDt : 0;
            float h = 0.2f;
            if (lying > 1.0) h = runner.position().x > 0 ? -0.9f : 0.9f;
            stick.set(gm()._JoyStick->activeInHierarchy() ? h : 0.0f);
            engine->frame(kDt);
        }
        Result r;
        r.win = shown(1);
        if (!shown(1) && !shown(2))
            ADD_FAILURE() << "no result panel after " << engine->time().time() - start << " s, player at z "
                          << gm()._players.at(0)->position().z << " x " << gm()._players.at(0)->position().x
                          << " lying " << lying << " running "
                          << gm()._players.at(0)->parent()->gameObject().getComponent<game::Player>()->enabled();
        if (!shown(1) && !shown(2)) return r;
        const auto& names = r.win ? gm().Txt_Names : gm().Txt_Names_tryAgain;
        const auto& dists = r.win ? gm().Txt_Dist : gm().Txt_Dist_tryAgain;
        for (size_t i = 0; i < 4; ++i) r.rows.emplace_back(names.at(i)->text, dists.at(i)->text);
        auto& panel = *gm()._Panels.at(r.win ? 1 : 2);
        auto* button = panel.getComponentInChildren<eng::Button>();
        const int loads = engine->scenes().loadCount();
        const eng::Vec2 at = ui.screenCenter(button->gameObject());
        ui.pointerDown(1, at);
        ui.pointerUp(1, at);
        engine->frame(kDt);
        EXPECT_EQ(engine->scenes().loadCount(), loads + 1);
        return r;
    }
    /// Runs the set-up frame and stops the spawner (its repeats and its cars).
    void noTraffic() {
        engine->frame(kDt);
        game::TarfficeManager::_instace->DestroyAll();
    }
    std::array<int, 3> progress() {
        return {store().getInt("PlayerLevel"), store().getInt("Environnumber"), store().getInt("Roundnumber")};
    }
};

TEST(WholeRace, TheSameSeedGivesTheSameRows) {
    // One engine at a time: the race controller's instance is the class's, not the engine's.
    auto once = [] {
        PlayedRace race(11);
        return race.play();
    };
    const Result ra = once();
    const Result rb = once();
    EXPECT_EQ(ra, rb);
    for (const auto& row : ra.rows) EXPECT_EQ(row.second.size() >= 4, true) << row.first;
}

TEST(WholeRace, AWinAdvancesTheStoreByOneLevelAndALossLeavesItAlone) {
    PlayedRace race;
    // No traffic: the runner that holds the stick outruns the pausing computer runners.
    race.noTraffic();
    const Result won = race.play();
    ASSERT_TRUE(won.win);
    EXPECT_EQ(won.rows.at(0).first, "You");
    EXPECT_EQ(race.progress(), (std::array<int, 3>{1, 0, 1}));

    // A computer runner put past the finish line arrives first: the player loses.
    race.noTraffic();
    eng::Transform& rival = *race.gm()._players.at(1)->parent();
    rival.setPosition(rival.position() + eng::Vec3(0, 0, 20));
    const Result lost = race.play();
    EXPECT_FALSE(lost.win);
    EXPECT_NE(lost.rows.at(0).first, "You");
    EXPECT_EQ(race.progress(), (std::array<int, 3>{1, 0, 1}));
}

TEST(WholeRace, TwentyCompletedLevelsVisitEveryEnvironmentAndRoundOnce) {
    PlayedRace race;
    std::set<std::pair<int, int>> seen;
    for (int level = 0; level < 20; ++level) {
        game::GameManager& gm = race.gm();
        const int e = gm.environmentNumber(), r = gm.roundNumber();
        EXPECT_EQ(gm.PlayerLevel, level);
        EXPECT_TRUE(seen.insert({e, r}).second) << e << " " << r;
        race.engine->frame(kDt);  // the set-up runs before the first frame
        for (int i = 0; i < 5; ++i) EXPECT_EQ(gm.Levels.at(static_cast<size_t>(i))->activeSelf(), i == e);
        // The runners stand on this round's start points and the traffic uses its lanes.
        const auto& sets = std::vector{&gm._PlayerPositions0, &gm._PlayerPositions1, &gm._PlayerPositions2,
                                       &gm._PlayerPositions3, &gm._PlayerPositions4};
        eng::Transform& start = *sets[static_cast<size_t>(e)]->at(static_cast<size_t>(r));
        EXPECT_LT(eng::math::distance(gm.startpoint, start.child(0).position() + eng::Vec3(0, 0.52f, 0)), 0.05f);
        auto& traffic = *game::TarfficeManager::_instace;
        const auto& rounds = std::vector{&traffic.Environments0, &traffic.Environments1, &traffic.Environments2,
                                         &traffic.Environments3, &traffic.Environments4};
        EXPECT_EQ(traffic._path1.at(3).tryGet(), &rounds[static_cast<size_t>(e)]->at(static_cast<size_t>(r))->child(7));
        gm.LevelCompleted();
        race.engine->frame(kDt);
    }
    EXPECT_EQ(seen.size(), 20u);
    EXPECT_EQ(race.progress(), (std::array<int, 3>{20, 0, 0}));
}

}  // namespace
