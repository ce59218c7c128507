// Sound that starts or stops mid-wave clicks. Measured on what the mixer sends to SDL's dummy
// device: a scene reload fades the music out instead of cutting it, and music fades in.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneManager.h"
#include "support/TestSupport.h"

namespace {

// Keeps the first channel of every buffer the mixer makes (the mixer's thread writes, the test
// reads).
class MixerTap {
public:
    MixerTap() {
        int channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&rate_, &format, &channels);
        channels_ = channels;
        EXPECT_EQ(format, AUDIO_S16SYS);
        Mix_SetPostMix(&MixerTap::postMix, this);
    }
    ~MixerTap() { Mix_SetPostMix(nullptr, nullptr); }
    MixerTap(const MixerTap&) = delete;
    MixerTap& operator=(const MixerTap&) = delete;

    std::size_t size() {
        std::lock_guard lock(mutex_);
        return samples_.size();
    }
    /// Waits (on the wall clock: the device plays in real time) until `n` more samples arrived.
    void waitFor(std::size_t n) {
        const std::size_t goal = size() + n;
        for (int i = 0; i < 400 && size() < goal; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(size(), goal) << "the dummy device stopped playing";
    }
    /// RMS of consecutive windows of `window` samples.
    std::vector<double> levels(std::size_t window) {
        std::lock_guard lock(mutex_);
        std::vector<double> out;
        for (std::size_t i = 0; i + window <= samples_.size(); i += window) {
            double sum = 0;
            for (std::size_t k = i; k < i + window; ++k) sum += double(samples_[k]) * samples_[k];
            out.push_back(std::sqrt(sum / double(window)));
        }
        return out;
    }
    int rate() const { return rate_; }

private:
    static void postMix(void* self, Uint8* stream, int bytes) {
        auto& tap = *static_cast<MixerTap*>(self);
        const std::size_t frames = std::size_t(bytes) / sizeof(std::int16_t) / std::size_t(tap.channels_);
        std::lock_guard lock(tap.mutex_);
        for (std::size_t f = 0; f < frames; ++f) {
            std::int16_t v;
            std::memcpy(&v, stream + f * std::size_t(tap.channels_) * sizeof v, sizeof v);
            tap.samples_.push_back(v);
        }
    }
    std::mutex mutex_;
    std::vector<std::int16_t> samples_;
    int rate_ = 0;
    int channels_ = 1;
};

}  // namespace

TEST(AudioFade, MusicFadesInAndAReloadFadesItOut) {
    auto engine = test::makeEngine();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    eng::registerAudioTypes(engine->types());
    ASSERT_TRUE(eng::installAudio(*engine, eng::AudioOutput::Device).hasDevice());
    MixerTap tap;
    const std::size_t ms = std::size_t(tap.rate()) / 1000;
    const std::size_t window = 10 * ms;

    // The scene's music (a looping 440 Hz tone) starts by itself.
    const std::size_t before = tap.size();
    ASSERT_TRUE(engine->scenes().loadNow("audio_sources.json"));
    tap.waitFor(300 * ms);
    const std::size_t reload = tap.size();
    ASSERT_TRUE(engine->scenes().loadNow("audio_quiet.json"));  // no music there
    tap.waitFor(500 * ms);

    const std::vector<double> level = tap.levels(window);
    const std::size_t first = before / window, last = reload / window;
    ASSERT_GT(last, first + 20);
    // Its steady level: the median of the windows in the second half before the reload.
    std::vector<double> steady(level.begin() + std::ptrdiff_t(first + last) / 2, level.begin() + std::ptrdiff_t(last));
    std::nth_element(steady.begin(), steady.begin() + std::ptrdiff_t(steady.size() / 2), steady.end());
    const double full = steady[steady.size() / 2];
    ASSERT_GT(full, 1000) << "the music did not play";

    // Fading in: from the first sound to full level takes more than one window.
    std::size_t on = first;
    while (on < last && level[on] < 0.02 * full) ++on;
    ASSERT_LT(on, last);
    EXPECT_LT(level[on], 0.6 * full) << "the music started at full level";

    // Fading out: after the reload the level falls through the middle over at least 100 ms (a cut
    // drops from full to nothing between two windows), never rising, and is silent within 400 ms.
    std::size_t between = 0, silent = 0;
    for (std::size_t w = last; w < level.size() && !silent; ++w) {
        if (level[w] < 0.02 * full) silent = w;
        else if (level[w] < 0.9 * full) ++between;
        if (w > last) {
            EXPECT_LE(level[w], level[w - 1] * 1.15 + 50) << "window " << w - last << " after the reload";
        }
    }
    ASSERT_NE(silent, 0u) << "the music went on after the reload";
    EXPECT_GE(between * 10, 100u) << "the music was cut, not faded";
    EXPECT_LE((silent - last) * 10, 400u);
}
