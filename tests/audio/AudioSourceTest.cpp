// Clips and sources: loading WAV files and whether a source is playing over a clip's length, with
// the silent driver and with the mixer open on SDL's dummy device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/SceneManager.h"
#include "support/TestSupport.h"

namespace {

struct AudioScene {
    std::unique_ptr<eng::Engine> engine;
    eng::Audio* audio = nullptr;
    eng::Input* input = nullptr;
    eng::AudioSource* sfx = nullptr;
    eng::AudioSource* music = nullptr;

    explicit AudioScene(eng::AudioOutput output, const std::string& dir = test::fixturesDir())
        : engine(test::makeEngine(dir)) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // the mixer case needs no sound card
        eng::registerAudioTypes(engine->types());
        input = &eng::installInput(*engine, true);
        audio = &eng::installAudio(*engine, output);
    }
    void load() {
        ASSERT_TRUE(engine->scenes().loadNow("audio_sources.json"));
        sfx = &engine->find("Sfx")->requireComponent<eng::AudioSource>();
        music = &engine->find("Music")->requireComponent<eng::AudioSource>();
    }
    void run(double seconds) { test::advance(*engine, seconds, 0.02); }
    /// Frames until the real clock has moved by `seconds` (the game clock may stand still).
    void runReal(double seconds) {
        const double end = engine->time().realTime() + seconds - 1e-9;
        while (engine->time().realTime() < end && !engine->paused()) engine->frame(0.02);
    }
};

class AudioOutputs : public ::testing::TestWithParam<eng::AudioOutput> {};

}  // namespace

TEST(AudioClip, KnowsItsLengthAndRejectsWhatIsNotWav) {
    auto e = test::makeEngine();
    eng::installAudio(*e, eng::AudioOutput::Silent);
    auto clip = e->assets().load<eng::AudioClip>("audio_beep_half_second.wav");
    EXPECT_DOUBLE_EQ(clip->length(), 0.5);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(&*clip, &*e->assets().load<eng::AudioClip>("audio_beep_half_second.wav"));  // loaded once

    for (const std::string& bytes : {std::string(), std::string("RIFF\x10\0\0\0WAVEjunk", 16), std::string(200, 'x')}) {
        try {
            eng::AudioClip::fromWav(bytes, "bad.wav");
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const std::runtime_error& ex) {
            EXPECT_NE(std::string(ex.what()).find("bad.wav"), std::string::npos);
        }
    }
    EXPECT_THROW(e->assets().load<eng::AudioClip>("audio_missing.wav"), std::runtime_error);
}

TEST(AudioClip, TheGamesClipsLoad) {
    auto e = test::makeEngine(test::contentDir());
    eng::installAudio(*e, eng::AudioOutput::Silent);
    const std::pair<const char*, double> clips[] = {
        {"audio/hit.wav", 0.32},     {"audio/click.wav", 0.045}, {"audio/beep.wav", 0.12}, {"audio/go.wav", 0.38},
        {"audio/cheering.wav", 6.0}, {"audio/booing.wav", 6.0},  {"audio/music.wav", 32.0}};
    for (const auto& [path, seconds] : clips)
        EXPECT_NEAR(e->assets().load<eng::AudioClip>(path)->length(), seconds, 1e-3) << path;
}

TEST_P(AudioOutputs, PlayingLastsTheClipsLengthOnTheRealClock) {
    AudioScene s(GetParam());
    s.load();
    EXPECT_EQ(s.audio->hasDevice(), GetParam() == eng::AudioOutput::Device);
    auto& sfx = *s.sfx;
    EXPECT_FALSE(sfx.isPlaying());

    // Once: playing up to the clip's end, not after.
    sfx.PlayOneShot(sfx.clip);
    EXPECT_TRUE(sfx.isPlaying());
    s.run(0.46);
    EXPECT_TRUE(sfx.isPlaying());
    s.run(0.06);
    EXPECT_FALSE(sfx.isPlaying());

    // The time scale does not stretch sound: at scale 0 the clip still ends.
    s.engine->time().setTimeScale(0);
    sfx.Play();
    s.runReal(0.52);
    EXPECT_FALSE(sfx.isPlaying());
    s.engine->time().setTimeScale(1);

    // Playing again restarts the clip.
    sfx.Play();
    s.run(0.3);
    sfx.Play();
    s.run(0.3);
    EXPECT_TRUE(sfx.isPlaying());
    s.run(0.22);
    EXPECT_FALSE(sfx.isPlaying());

    // A loop plays until stopped; the scene's music started by itself when it was enabled.
    EXPECT_TRUE(s.music->isPlaying());
    s.run(2.0);
    EXPECT_TRUE(s.music->isPlaying());
    s.music->Stop();
    EXPECT_FALSE(s.music->isPlaying());

    // Setting a new clip and playing it, as the race end does with the music source.
    s.music->clip = eng::Asset<eng::AudioClip>(eng::AudioClip::silence(1.0));
    s.music->loop = false;
    s.music->Play();
    s.run(0.9);
    EXPECT_TRUE(s.music->isPlaying());
    s.run(0.2);
    EXPECT_FALSE(s.music->isPlaying());
}

TEST_P(AudioOutputs, PauseHoldsTheClockAndDisablingStops) {
    AudioScene s(GetParam());
    s.load();
    auto& sfx = *s.sfx;
    sfx.Play();
    s.run(0.3);
    s.input->injectAppPause(true);
    for (int i = 0; i < 100; ++i) s.engine->frame(0.02);  // two seconds in the background
    EXPECT_TRUE(sfx.isPlaying());
    s.input->injectAppPause(false);
    s.engine->frame(0.02);
    s.run(0.14);
    EXPECT_TRUE(sfx.isPlaying());
    s.run(0.08);
    EXPECT_FALSE(sfx.isPlaying());

    sfx.Play();
    sfx.setEnabled(false);
    EXPECT_FALSE(sfx.isPlaying());
    sfx.Play();  // a disabled source cannot play
    EXPECT_FALSE(sfx.isPlaying());
    sfx.setEnabled(true);
    EXPECT_THROW(sfx.PlayOneShot({}), eng::NullReference);
    EXPECT_FALSE(sfx.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Drivers, AudioOutputs, ::testing::Values(eng::AudioOutput::Silent, eng::AudioOutput::Device),
                         [](const auto& info) {
                             return info.param == eng::AudioOutput::Silent ? "Silent" : "MixerOnDummyDevice";
                         });
