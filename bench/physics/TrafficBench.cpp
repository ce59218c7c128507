// One 0.02 s tick of the traffic scenario (four tumbling ragdolls, N cars driving their lanes,
// N / 50 look-around overlaps): through the engine with the race's settings, written straight
// against Bullet at its defaults, and against Bullet configured like the race. Engine over the
// defaults is what our layer and our settings cost; engine over the race-like peer is the layer.
// The *_animated variants have the four runners animated (kinematic, placed by code each tick) as
// the race's runners are until a car throws one.
// Tunnelling/engine counts car-ragdoll pairs whose volumes overlapped without any contact between
// them (its time is the check's, not the step's).
#include <benchmark/benchmark.h>

#include "EngineTraffic.h"
#include "PlainTraffic.h"

namespace bench {

namespace {

// Both sides run the same number of ticks, so that they measure the same stretch of the scenario.
constexpr int kTicks = 300;

template <class Scene, class... Args>
void runTraffic(benchmark::State& state, Args... args) {
    Scene scene(static_cast<int>(state.range(0)), args...);
    for (int i = 0; i < 50; ++i) scene.step();  // ragdolls land, pairs settle
    double manifolds = 0;
    for (auto _ : state) {
        scene.step();
        manifolds += scene.manifolds();
    }
    state.counters["manifolds"] = manifolds / static_cast<double>(state.iterations());
    state.counters["carsNear"] = static_cast<double>(scene.carsNear());
}

void engineTraffic(benchmark::State& state) { runTraffic<EngineTraffic>(state); }
void plainTraffic(benchmark::State& state) { runTraffic<PlainTraffic>(state, false); }
void plainRaceTraffic(benchmark::State& state) { runTraffic<PlainTraffic>(state, true); }
void engineAnimated(benchmark::State& state) { runTraffic<EngineTraffic>(state, true); }
void plainAnimated(benchmark::State& state) { runTraffic<PlainTraffic>(state, false, true); }
void plainRaceAnimated(benchmark::State& state) { runTraffic<PlainTraffic>(state, true, true); }

void tunnelling(benchmark::State& state) {
    EngineTraffic scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 50; ++i) scene.step();
    for (auto _ : state) scene.stepCountingTunnels();
    state.counters["overlaps"] = static_cast<double>(scene.overlaps());
    state.counters["grazes"] = static_cast<double>(scene.grazes());
    state.counters["tunnelled"] = static_cast<double>(scene.pairsTunnelled());
}

// The same car counts and tick count for every side of the comparison.
void carCounts(benchmark::internal::Benchmark* b) {
    b->ArgName("cars")->Arg(16)->Arg(256)->Arg(4096)->Iterations(kTicks);
}

BENCHMARK(engineTraffic)->Name("Traffic/engine")->Apply(carCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainTraffic)->Name("Traffic/plain_bullet")->Apply(carCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainRaceTraffic)->Name("Traffic/plain_bullet_race")->Apply(carCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(engineAnimated)->Name("Traffic/engine_animated")->Apply(carCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainAnimated)->Name("Traffic/plain_bullet_animated")->Apply(carCounts)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainRaceAnimated)
    ->Name("Traffic/plain_bullet_race_animated")
    ->Apply(carCounts)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(tunnelling)->Name("Tunnelling/engine")->Apply(carCounts)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bench
