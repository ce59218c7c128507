// The course on the real race scene with real physics: a runner cannot win by stepping off it
// sideways, computer runners that arrive stand at the finish (however fast they came), and their
// pace does not depend on the frame time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "race/GameManager.h"
#include "race/RaceTestSupport.h"
#include "ragdoll/RagdollHelper.h"
#include "runners/AIPlayer.h"
#include "runners/CourseBounds.h"
#include "traffic/TarfficeManager.h"

namespace {

struct Course {
    std::unique_ptr<eng::Engine> engine;
    explicit Course(uint32_t seed, int level = 0) : engine(test::makeGameEngine(test::contentDir(), seed)) {
        auto& store = engine->subsystem<eng::SettingsStore>();
        store.setInt("PlayerLevel", level);
        store.setInt("Environnumber", level / 4 % 5);
        store.setInt("Roundnumber", level % 4);
        engine->scenes().loadBuildList();
        EXPECT_TRUE(engine->scenes().loadNow("2"));
    }
    game::GameManager& gm() { return *game::GameManager::_instance; }
    eng::Transform& tracked(int k) { return *gm()._players.at(static_cast<size_t>(k)); }
    eng::GameObject& root(int k) { return tracked(k).parent()->gameObject(); }
    game::AIPlayer& ai(int k) { return *root(k).getComponent<game::AIPlayer>(); }
    eng::Animator& animator(int k) { return *root(k).getComponent<eng::Animator>(); }
    /// Runs the set-up frame and stops the spawner (its repeats and its cars).
    void noTraffic(double dt) {
        engine->frame(dt);
        game::TarfficeManager::_instace->DestroyAll();
    }
    /// Inner faces of the active environment's side fences: the thin, long boxes named "Fence".
    float fenceInnerX() {
        float inner = 1e9f;
        for (const eng::Transform* c :
             gm().Levels.at(static_cast<size_t>(gm().environmentNumber()))->transform().children()) {
            const eng::Vec3 s = c->lossyScale();
            if (c->gameObject().name() == "Fence" && s.z > s.x)
                inner = std::min(inner, std::abs(c->position().x) - s.x / 2);
        }
        return inner;
    }
};

TEST(Course, HoldingTheStickToOneSideKeepsEveryRunnerInsideTheFencesAndIsSlowerThanRunningStraight) {
    for (const float h : {1.0f, -1.0f}) {
        Course race(1);
        constexpr double kDt = 1.0 / 60.0;
        race.engine->frame(kDt);
        const float inner = race.fenceInnerX();
        ASSERT_GT(inner, 1.0f);
        ASSERT_LT(inner, 10.0f);
        auto& ui = race.engine->subsystem<eng::UiSystem>();
        auto* ring = race.gm()._JoyStick->getComponent<eng::Joystick>()->background.tryGet();
        test::Stick stick(*race.engine, ui.screenCenter(ring->gameObject()), 130);
        // The hips are 0.2 wide: a standing runner keeps clear of the fence, a thrown one may touch it.
        float standing = 0, lying = 0, atLine = 0;
        const double start = race.engine->time().time();
        const auto& bounds = race.root(0).requireComponent<game::CourseBounds>();
        while (!race.gm().isGameOver && race.engine->time().time() - start < 60) {
            stick.set(h);
            race.engine->frame(kDt);
            for (int k = 0; k < 4; ++k) {
                const float x = std::abs(race.tracked(k).position().x);
                const bool thrown = race.root(k).getComponent<game::RagdollHelper>()->ragdolled();
                (thrown ? lying : standing) = std::max(thrown ? lying : standing, x);
            }
            if (race.tracked(0).position().z >= bounds.narrowToZ)
                atLine = std::max(atLine, std::abs(race.tracked(0).position().x));
        }
        ASSERT_TRUE(race.gm().isGameOver) << h;
        const double took = race.engine->time().time() - start;
        EXPECT_LE(standing, inner - 0.15f) << h;
        EXPECT_LE(lying, inner - 0.1f) << h;
        EXPECT_GT(standing, inner - 0.5f) << h << ": the runner never reached the side";
        // Its progress is its straight distance from the start, so along a side the finish would be
        // nearer; the course narrows before the line, and a runner pressing into its slanted side
        // slides along it slowly: it takes well over the straight run's 14.5 units at the run speed.
        float run = 0;
        for (const auto& state : race.animator(0).controller->states()) run = std::max(run, state.rootMotion.z);
        ASSERT_GT(run, 0.0f);
        ASSERT_GT(bounds.narrowHalfWidth, 0.0f);
        EXPECT_LE(atLine, bounds.narrowHalfWidth + 0.01f) << h;
        EXPECT_GE(took, 14.5 / run + 1.0) << h;
    }
}

TEST(Course, ComputerRunnersThatArriveStandAtTheFinishAndTheOthersAreHeldAtTheEndOfTheCourse) {
    // The race controller stops runner 3 only while bar 2 is not full; seed 4 has runner 2 arrive
    // first, so runner 3 runs on to the end of the course and is held there, still running.
    int unrecorded = 0;
    for (const uint32_t seed : {1u, 4u}) {
        Course race(seed);
        constexpr double kDt = 1.0 / 60.0;
        race.noTraffic(kDt);  // and the player stays at the start
        const float finish = race.gm().LastPoint.z;
        std::vector<float> arrivedAt(4, -1), heldZ(4, 0);
        for (int frame = 0; frame < 60 * 60; ++frame) {
            race.engine->frame(kDt);
            for (int k = 1; k <= 3; ++k)
                if (race.ai(k).isCompleted && arrivedAt[static_cast<size_t>(k)] < 0) {
                    arrivedAt[static_cast<size_t>(k)] = static_cast<float>(race.engine->time().time());
                    heldZ[static_cast<size_t>(k)] = race.root(k).transform().position().z;
                }
        }
        for (int k = 1; k <= 3; ++k) {
            const size_t i = static_cast<size_t>(k);
            const float z = race.tracked(k).position().z;
            // Every computer runner ends up on the course just past the finish line, within 1.05 of
            // the course's length from the start.
            EXPECT_GE(z, finish) << seed << " runner " << k;
            EXPECT_LE(z, finish + 0.55f) << seed << " runner " << k;
            EXPECT_LE(race.ai(k).Distance, 1.05f * race.gm().Distance) << seed << " runner " << k;
            if (!race.ai(k).isCompleted) {
                // Not recorded, so not stopped: only the race controller stops a computer runner.
                EXPECT_TRUE(race.ai(k).enabled()) << seed << " runner " << k;
                ++unrecorded;
                continue;
            }
            // An arrived runner stands where it arrived: no run animation.
            EXPECT_FALSE(race.animator(k).GetBool("Running")) << seed << " runner " << k;
            EXPECT_EQ(race.animator(k).currentStateName(), "Idle") << seed << " runner " << k;
            EXPECT_NEAR(race.root(k).transform().position().z, heldZ[i], 0.1f) << seed << " runner " << k;
            EXPECT_LT(arrivedAt[i], 50.0f) << seed << " runner " << k;
        }
    }
    EXPECT_GE(unrecorded, 1) << "no seed had a runner the race controller does not stop";
}

TEST(Course, AFastComputerRunnerHeldAtTheEndOfTheCourseIsRecordedAsArrivedAndRankedFirst) {
    // At 4 units per second a runner reaches the end of the course well before its smoothed
    // progress bar fills; it must still be there, running, when the bar does.
    constexpr double kDt = 1.0 / 60.0;
    for (const int k : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "runner " << k);
        Course race(5);
        race.noTraffic(kDt);  // and the player stays at the start
        // Every point 2 ahead of the runner along z: it closes twice the gap per second, so it runs
        // on at 4 units per second (its points move up with it).
        for (eng::Transform* point : race.ai(k)._pos->children()) {
            const eng::Vec3 at = point->localPosition();
            point->setLocalPosition({at.x, at.y, 2.0f});
        }
        const float startZ = race.tracked(k).position().z;
        race.engine->frame(kDt);
        const double start = race.engine->time().time();
        double atEnd = -1;
        const float endZ = race.root(k).requireComponent<game::CourseBounds>().maxZ;
        while (!race.ai(k).isCompleted && race.engine->time().time() - start < 15) {
            race.engine->frame(kDt);
            if (atEnd < 0 && race.tracked(k).position().z >= endZ - 1e-3f) atEnd = race.engine->time().time() - start;
        }
        ASSERT_GT(atEnd, 0) << "it never reached the end of the course";
        EXPECT_NEAR((endZ - startZ) / atEnd, 4.0, 0.3) << "units per second";
        ASSERT_TRUE(race.ai(k).isCompleted) << "held at the end but never recorded";
        EXPECT_GT(race.engine->time().time() - start, atEnd + 0.5) << "its bar filled only after it was held";
        ASSERT_EQ(race.gm()._LastList.size(), 1u);
        EXPECT_EQ(race.gm()._LastList[0].tryGet(), &race.tracked(k).gameObject());

        // The player follows: the race ends with the fast runner ranked first, by its arrival.
        eng::Transform& player = *race.tracked(0).parent();
        player.setPosition(player.position() + eng::Vec3(0, 0, 20));
        while (!race.gm().isGameOver && race.engine->time().time() - start < 30) race.engine->frame(kDt);
        ASSERT_TRUE(race.gm().isGameOver);
        EXPECT_EQ(race.gm().Txt_Names_tryAgain.at(0)->text, race.ai(k).Playername);
        EXPECT_EQ(race.gm().Txt_Names_tryAgain.at(1)->text, "You");
    }
}

TEST(Course, ComputerRunnersPauseAtTheStartOnlyAWhileAtTheFirstAndTheLastLevel) {
    // A computer runner that picks a point level with it steps there and pauses (3 s up to level 9,
    // 2 s from 10); its other points carry it on. At both ends of the cycle most runners are on
    // their way within 4 s, some races show a pause, and none stands at the start for long.
    constexpr double kDt = 1.0 / 60.0;
    for (const int level : {0, 19}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        int soon = 0, paused = 0;
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            Course race(seed, level);
            race.noTraffic(kDt);
            test::runToGo(*race.engine, kDt);
            const double go = race.engine->time().time();
            std::vector<float> startZ(4), setOff(4, -1);
            for (int k = 1; k <= 3; ++k) startZ[static_cast<size_t>(k)] = race.tracked(k).position().z;
            while (race.engine->time().time() - go < 20) {
                race.engine->frame(kDt);
                for (int k = 1; k <= 3; ++k) {
                    const size_t i = static_cast<size_t>(k);
                    if (setOff[i] < 0 && race.tracked(k).position().z > startZ[i] + 0.3f)
                        setOff[i] = static_cast<float>(race.engine->time().time() - go);
                }
            }
            for (int k = 1; k <= 3; ++k) {
                const float t = setOff[static_cast<size_t>(k)];
                EXPECT_GE(t, 0.0f) << "seed " << seed << " runner " << k << " never set off";
                soon += t >= 0 && t < 4 ? 1 : 0;
                paused += t > 1.5f ? 1 : 0;
            }
        }
        EXPECT_GE(soon, 16) << "of 24 runners";
        EXPECT_GE(paused, 1) << "no runner paused at the start";
    }
}

TEST(Course, ComputerRunnersKeepTheirPaceAtEveryFrameRate) {
    // The same seed without traffic at three frame times: each computer runner is at the same
    // place after the same game time.
    constexpr double kAt = 12.0;
    auto placesAt = [&](double dt) {
        Course race(3);
        race.noTraffic(dt);
        while (race.engine->time().time() < kAt - 1e-9) race.engine->frame(dt);
        std::vector<eng::Vec3> out;
        for (int k = 1; k <= 3; ++k) out.push_back(race.tracked(k).position());
        return out;
    };
    const auto reference = placesAt(1.0 / 60.0);
    for (const double dt : {1.0 / 120.0, 1.0 / 30.0, 1.0 / 20.0}) {
        const auto places = placesAt(dt);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(places[k].z, reference[k].z, 0.1f) << "dt " << dt << " runner " << k + 1;
            EXPECT_NEAR(places[k].x, reference[k].x, 0.1f) << "dt " << dt << " runner " << k + 1;
        }
    }
    // They did run: some runner is well on its way.
    float best = 0;
    for (const auto& p : reference) best = std::max(best, p.z);
    EXPECT_GT(best, 5.0f);
}

}  // namespace
