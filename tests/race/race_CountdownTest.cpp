// The start of a race on the real race scene: 3, 2, 1, GO over a frozen race (no clock, no
// computer runner, no car moves), a stick that is live all along, a runner that runs from the
// first frame after GO, and the hint on the first levels only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "race/GameManager.h"
#include "race/RaceCountdown.h"
#include "race/RaceTestSupport.h"

namespace {

using test::kDt;

struct Start {
    std::unique_ptr<eng::Engine> engine = test::makeGameEngine(test::contentDir(), 3);
    explicit Start(int level = 0) {
        engine->subsystem<eng::SettingsStore>().setInt("PlayerLevel", level);
        engine->scenes().loadBuildList();
        EXPECT_TRUE(engine->scenes().loadNow("2"));
    }
    game::GameManager& gm() { return *game::GameManager::_instance; }
    game::RaceCountdown& countdown() {
        for (eng::Component* c : engine->components())
            if (auto* r = dynamic_cast<game::RaceCountdown*>(c)) return *r;
        throw std::runtime_error("no countdown");
    }
    eng::Vec3 at(int k) { return gm()._players.at(static_cast<size_t>(k))->position(); }
    int cars() {
        int n = 0;
        for (const eng::GameObject* o : engine->findGameObjectsWithTag("Car"))
            if (o->activeInHierarchy() && !o->transform().parent()) ++n;
        return n;
    }
    /// A finger on the stick's ring, pushed straight towards the finish.
    void holdForward() {
        auto& ui = engine->subsystem<eng::UiSystem>();
        auto& joy = *gm()._JoyStick->getComponent<eng::Joystick>();
        const eng::Vec2 centre = ui.screenCenter(joy.background->gameObject());
        ui.pointerDown(0, centre);
        ui.pointerMove(0, centre + eng::Vec2(0, -120));
    }
};

TEST(Countdown, TheRaceStandsFrozenUntilGoWithTheStickLiveAndRunsFromTheFirstFrameAfter) {
    Start race;
    race.holdForward();
    race.engine->frame(kDt);  // the set-up: runners placed, the spawner's repeats scheduled
    std::vector<eng::Vec3> start;
    for (int k = 0; k < 4; ++k) start.push_back(race.at(k));
    auto& joy = *race.gm()._JoyStick->getComponent<eng::Joystick>();
    game::RaceCountdown& countdown = race.countdown();
    eng::Text& label = *countdown.label;
    std::vector<std::string> shown{label.text};
    int frames = 1;
    while (!countdown.started()) {
        EXPECT_EQ(race.engine->time().time(), 0.0) << "frame " << frames;
        EXPECT_EQ(race.engine->time().timeScale(), 0.0f);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(race.at(k), start[static_cast<size_t>(k)]) << "runner " << k;
        EXPECT_EQ(race.cars(), 0);
        EXPECT_TRUE(joy.held());
        EXPECT_NE(joy.Horizontal(), 0.0f);  // live: the runner will run at GO
        EXPECT_TRUE(countdown.hint->activeInHierarchy()) << "level 0 shows the hint";
        race.engine->frame(kDt);
        ++frames;
        if (label.text != shown.back()) shown.push_back(label.text);
        ASSERT_LT(frames, 1000);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "GO!"}));
    // Three beats of unscaled time, whatever the frame time.
    EXPECT_NEAR(frames * kDt, 3 * countdown.beat, 2 * kDt);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(race.at(k), start[static_cast<size_t>(k)]) << "at GO, runner " << k;

    // From the next frame the race runs: the clock, the runner held since the countdown, the
    // computer runners and then the traffic.
    race.engine->frame(kDt);
    EXPECT_EQ(race.engine->time().timeScale(), 1.0f);
    EXPECT_GT(race.engine->time().time(), 0.0);
    EXPECT_TRUE(race.gm()._players.at(0)->parent()->gameObject().getComponent<eng::Animator>()->GetBool("Running"));
    EXPECT_FALSE(countdown.hint->activeInHierarchy()) << "the stick is held: the hint has done its work";
    race.engine->runFrames(60, kDt);
    EXPECT_GT(race.at(0).z - start[0].z, 0.5f);
    bool anyMoved = false;
    for (int k = 1; k < 4; ++k) anyMoved |= race.at(k) != start[static_cast<size_t>(k)];
    EXPECT_TRUE(anyMoved);
    EXPECT_FALSE(label.gameObject().activeInHierarchy()) << "GO! stays only a moment";
    race.engine->runFrames(300, kDt);
    EXPECT_GT(race.cars(), 0);
}

TEST(Countdown, OnlyTheFirstLevelsShowTheHintAndItStaysUntilTheStickIsHeld) {
    for (const int level : {0, 2, 3, 12}) {
        Start race(level);
        race.engine->frame(kDt);
        game::RaceCountdown& countdown = race.countdown();
        EXPECT_EQ(countdown.hint->activeInHierarchy(), level < 3) << "level " << level;
        test::runToGo(*race.engine, kDt);
        race.engine->runFrames(120, kDt);
        EXPECT_EQ(countdown.hint->activeInHierarchy(), level < 3) << "nobody took the stick, level " << level;
        race.holdForward();
        race.engine->frame(kDt);
        EXPECT_FALSE(countdown.hint->activeInHierarchy()) << "level " << level;
    }
}

}  // namespace
