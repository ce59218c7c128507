// What a player hears and sees of a hit and of the race end, on the real race scene: the hit
// sound and a short kick of the view that the framing never sees, and the race end's music played
// once over the race music.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "race/GameManager.h"
#include "race/RaceTestSupport.h"
#include "ragdoll/RagdollHelprSupport.h"

namespace {

using test::kDt;

struct HitRace {
    std::unique_ptr<eng::Engine> engine = test::makeGameEngine(test::contentDir(), 5);
    HitRace() {
        engine->scenes().loadBuildList();
        EXPECT_TRUE(engine->scenes().loadNow("2"));
        test::runToGo(*engine, kDt);
        engine->runFrames(30, kDt);
    }
    game::GameManager& gm() { return *game::GameManager::_instance; }
    eng::AudioSource* playing(const char* clip) {
        for (const auto& o : engine->objects())
            for (auto* s : o->getComponents<eng::AudioSource>())
                if (s->isPlaying() && s->clip && s->clip.path() == clip) return s;
        return nullptr;
    }
};

TEST(RaceFeedback, AHitSoundsAndKicksTheViewBrieflyWhileTheFramedCameraKeepsItsCourse) {
    HitRace race;
    eng::Transform& lens = race.gm()._mainCam->transform();
    eng::Transform* rig = lens.parent();
    ASSERT_NE(rig, nullptr) << "the lens hangs under the framed camera object";
    auto* part = race.gm()._players.at(0)->parent()->gameObject().getComponentInChildren<game::RagdollHelprSupport>();
    ASSERT_NE(part, nullptr);
    // As a car's contact does it.
    part->MakeItRagdoll({1, 0, 0}, {0, 1, 0}, 4.0f, true, true);
    int kicked = 0;
    float widest = 0;
    for (int i = 0; i < 30; ++i) {
        race.engine->frame(kDt);
        // The contact only stores the feedback; it plays in the frame after the physics steps.
        if (i == 0) {
            EXPECT_TRUE(race.gm().Aud_Src->isPlaying()) << "the hit sound";
        }
        const eng::Vec3 off = lens.localPosition();
        EXPECT_EQ(off.z, 0.0f);
        widest = std::max({widest, std::abs(off.x), std::abs(off.y)});
        kicked += off != eng::Vec3(0.0f);
    }
    EXPECT_GE(kicked, 10) << "about a quarter of a second of kick";
    EXPECT_LE(kicked, 20);
    EXPECT_GT(widest, 0.02f);
    EXPECT_LE(widest, 0.12f + 1e-6f);
    EXPECT_EQ(lens.localPosition(), eng::Vec3(0.0f)) << "the view is back on its camera";
    // The rig was framed all along from where the framing put it, not from a kicked position.
    const eng::Vec3 before = rig->position();
    race.engine->frame(kDt);
    EXPECT_LT(eng::math::distance(rig->position(), before), 0.2f);
}

TEST(RaceFeedback, TheRaceEndsMusicPlaysOnceOverTheRaceMusic) {
    HitRace race;
    ASSERT_NE(race.playing("audio/music.wav"), nullptr);
    race.gm().GameOver();
    eng::AudioSource* end = race.playing("audio/cheering.wav");
    if (!end) end = race.playing("audio/booing.wav");
    ASSERT_NE(end, nullptr);
    EXPECT_FALSE(end->loop);
    EXPECT_NE(race.playing("audio/music.wav"), nullptr) << "the music plays on under it";
    race.engine->runFrames(static_cast<int>(end->clip->length() / kDt) + 10, kDt);
    EXPECT_FALSE(end->isPlaying()) << "played once";
    EXPECT_NE(race.playing("audio/music.wav"), nullptr);
}

}  // namespace
