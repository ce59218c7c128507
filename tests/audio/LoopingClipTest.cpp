// The game's looping clip (the music) is long enough not to tire, and its end runs on into its
// start without a seam: no jump in the waveform, its slope or its loudness where the loop wraps. The
// win and the loss music play once over it, and fade out to silence.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

std::vector<int> monoSamples(const std::string& path, int& rate) {
    SDL_AudioSpec format{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    std::vector<int> out;
    if (!SDL_LoadWAV(path.c_str(), &format, &buffer, &bytes)) {
        ADD_FAILURE() << path << ": " << SDL_GetError();
        return out;
    }
    EXPECT_EQ(format.format, AUDIO_S16LSB) << path;
    EXPECT_EQ(format.channels, 1) << path;
    rate = format.freq;
    for (Uint32 i = 0; i + 1 < bytes; i += 2) {
        std::int16_t v;
        std::memcpy(&v, buffer + i, sizeof v);
        out.push_back(v);
    }
    SDL_FreeWAV(buffer);
    return out;
}

// The value that `q` of the magnitudes lie under.
double quantile(std::vector<double> v, double q) {
    auto at = v.begin() + std::ptrdiff_t(q * double(v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

double rms(const std::vector<int>& x, std::size_t from, std::size_t n) {
    double sum = 0;
    for (std::size_t i = from; i < from + n; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(n));
}

}  // namespace

TEST(LoopingClip, LongEnoughAndWithoutASeam) {
    const std::pair<const char*, double> clips[] = {{"audio/music.wav", 30.0}};
    for (const auto& [name, minSeconds] : clips) {
        SCOPED_TRACE(name);
        int rate = 0;
        const std::vector<int> x = monoSamples(test::contentDir() + "/" + name, rate);
        ASSERT_GT(x.size(), 1000u);
        const std::size_t n = x.size();
        EXPECT_GE(double(n) / rate, minSeconds);

        // Steps and changes of slope inside the clip, and the same across the wrap.
        std::vector<double> step, bend;
        for (std::size_t i = 0; i + 2 < n; ++i) {
            step.push_back(std::abs(x[i + 1] - x[i]));
            bend.push_back(std::abs((x[i + 2] - x[i + 1]) - (x[i + 1] - x[i])));
        }
        const double wrapStep = std::abs(x[0] - x[n - 1]);
        const double wrapBend = std::abs((x[0] - x[n - 1]) - (x[n - 1] - x[n - 2]));
        EXPECT_LE(wrapStep, quantile(step, 0.99)) << "the waveform jumps at the wrap";
        EXPECT_LE(wrapBend, quantile(bend, 0.99)) << "the slope jumps at the wrap";

        // Loudness just before and just after the wrap (20 ms each): no gap, no sudden entry.
        const std::size_t w = std::size_t(rate) / 50;
        const double end = rms(x, n - w, w), start = rms(x, 0, w);
        EXPECT_GT(std::min(end, start), 0.02 * rms(x, 0, n)) << "silence at the wrap is a gap in a loop";
        EXPECT_LT(std::max(end, start) / std::min(end, start), 2.0) << "end " << end << ", start " << start;
    }
}

TEST(OneShotClip, TheWinAndLossMusicFadeOutToSilence) {
    for (const char* name : {"audio/cheering.wav", "audio/booing.wav"}) {
        SCOPED_TRACE(name);
        int rate = 0;
        const std::vector<int> x = monoSamples(test::contentDir() + "/" + name, rate);
        ASSERT_GT(x.size(), 1000u);
        const std::size_t n = x.size(), w = std::size_t(rate) / 50;
        EXPECT_GE(double(n) / rate, 4.0) << "long enough to carry the result panel";
        EXPECT_LT(rms(x, n - w, w), 0.01 * rms(x, 0, n)) << "a clip that plays once ends quiet";
    }
}
