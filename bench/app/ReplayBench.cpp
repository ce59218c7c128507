// The replay tools' cost per race frame, on the game's race scene, headless and drawing nothing.
//
// Frame/plain: one frame of autopilot races at 1/60 s, race after race (reloads included).
// Frame/trace: the same with the flight trace line (and its state hash) written to a file; its
// counters split each frame into the race step (stepUs) and the trace line (traceUs), timed apart
// in the same run so that a busy machine moves both alike.
// Frame/record: the same with every input recorded.
// Hash: the state hash alone, mid-race; TraceLine: the whole trace line (hash included).
// The goal: tracing costs under 10 % of a plain frame.
//
// RACE_CONTENT_DIR overrides the content folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/FlightTrace.h"
#include "app/InputRecorder.h"
#include "app/Options.h"
#include "app/RaceSession.h"
#include "app/StateHash.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "support/BenchGame.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

/// The game, on a folder of its own.
struct Game : bench::BenchGame {
    Game() : BenchGame("replay-bench") {}
};

enum Mode { kPlain, kTrace, kRecord };

void Frame(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    Game g;
    app::RaceSession session(*g.engine, g.options, nullptr);
    app::LineFile file(g.dataDir + "/trace.jsonl");
    std::unique_ptr<app::FlightTrace> trace;
    std::unique_ptr<app::InputRecorder> recorder;
    if (mode == kTrace) trace = std::make_unique<app::FlightTrace>(*g.engine, file);
    if (mode == kRecord) recorder = std::make_unique<app::InputRecorder>(*g.engine, app::InputScript{});
    long frame = 0;
    for (; frame < 60; ++frame) session.step(kDt);  // past the first frame's set-up
    using Clock = std::chrono::steady_clock;
    Clock::duration stepping{}, tracing{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        session.step(kDt);
        const auto t1 = Clock::now();
        if (trace) trace->write(frame, session.raceNumber());
        stepping += t1 - t0;
        tracing += Clock::now() - t1;
        ++frame;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["stepUs"] = std::chrono::duration<double, std::micro>(stepping).count() / n;
    if (trace) {
        state.counters["traceUs"] = std::chrono::duration<double, std::micro>(tracing).count() / n;
        state.counters["tracePercent"] =
            100.0 * static_cast<double>(tracing.count()) / static_cast<double>(stepping.count());
    }
    if (recorder) state.counters["events"] = static_cast<double>(recorder->script().events.size());
    trace.reset();
    file.close();
}
BENCHMARK(Frame)->Arg(kPlain)->Arg(kTrace)->Arg(kRecord)->ArgNames({"mode"})->MinTime(3.0)->Unit(
    benchmark::kMicrosecond);

void Hash(benchmark::State& state) {
    Game g;
    app::RaceSession session(*g.engine, g.options, nullptr);
    for (int i = 0; i < 300; ++i) session.step(kDt);  // mid-race: cars about
    app::StateHash hash(*g.engine);
    for (auto _ : state) benchmark::DoNotOptimize(hash.compute());
}
BENCHMARK(Hash)->Unit(benchmark::kMicrosecond);

void TraceLine(benchmark::State& state) {
    Game g;
    app::RaceSession session(*g.engine, g.options, nullptr);
    for (int i = 0; i < 300; ++i) session.step(kDt);
    app::LineFile file(g.dataDir + "/line.jsonl");
    app::FlightTrace trace(*g.engine, file);
    for (auto _ : state) trace.write(300, 1);
    file.close();
}
BENCHMARK(TraceLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
