// Whole-race benchmarks on the game's race scene, headless and drawing nothing (as `race
// --headless --no-render` runs).
//
// RaceFrame: one frame of autopilot races at the program's fixed 1/60 s, race after race
// (reloads between races included, as a run has them). Counters: simSecondsPerWallSecond,
// races (finished during the measurement), peakRssMB (the process's peak resident size so far).
// Reload/kept: loading the race scene again (what a result panel's button does): the old scene goes,
// a copy of the scene built at the first load comes. Reload/cold: the same with the kept scene
// dropped first, so the file is read, parsed and built again (every load did that before).
// FirstFrame: a fresh engine wired like the program, the build list, the race scene and its
// first frame (the program's start without the process launch).
//
// These are the whole game and have no plain counterpart; the libraries under it are compared
// with their plain use in the physics, ragdoll, render, core and java benchmarks.
//
// RACE_CONTENT_DIR overrides the content folder.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "app/Options.h"
#include "app/RaceSession.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "support/BenchGame.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

double peakRssMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

/// The game, on a store of its own.
struct Game : bench::BenchGame {
    Game() : BenchGame("race-bench") {}
};

void RaceFrame(benchmark::State& state) {
    Game g;
    app::RaceSession session(*g.engine, g.options, nullptr);
    for (int i = 0; i < 60; ++i) session.step(kDt);  // past the first frame's set-up
    const size_t racesBefore = session.reports().size();
    for (auto _ : state) session.step(kDt);
    state.counters["simSecondsPerWallSecond"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDt, benchmark::Counter::kIsRate);
    state.counters["races"] = static_cast<double>(session.reports().size() - racesBefore);
    state.counters["peakRssMB"] = peakRssMB();
}
BENCHMARK(RaceFrame)->Unit(benchmark::kMicrosecond)->MinTime(10.0);

void reload(benchmark::State& state, bool cold) {
    Game g;
    for (auto _ : state) {
        if (cold) g.engine->scenes().dropPrototypes();
        if (!g.engine->scenes().loadNow("2")) state.SkipWithError("the race scene did not load");
    }
    state.counters["peakRssMB"] = peakRssMB();
}
void ReloadKept(benchmark::State& state) { reload(state, false); }
void ReloadCold(benchmark::State& state) { reload(state, true); }
BENCHMARK(ReloadKept)->Name("Reload/kept")->Unit(benchmark::kMillisecond);
BENCHMARK(ReloadCold)->Name("Reload/cold")->Unit(benchmark::kMillisecond);

void FirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto g = std::make_unique<Game>();
        g->engine->frame(kDt);
        state.PauseTiming();  // tearing down is not part of the start
        g.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
