// One 0.02 s tick of the traffic scenario (four tumbling ragdolls, N cars driving their lanes):
// through the engine, and written straight against Bullet at its defaults. The ratio of the two
// is what our layer and its settings cost over plain Bullet.
#include <benchmark/benchmark.h>

#include "EngineTraffic.h"
#include "PlainTraffic.h"

namespace bench {

namespace {

// Both sides run the same number of ticks, so that they measure the same stretch of the scenario.
constexpr int kTicks = 300;

template <class Scene>
void runTraffic(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 50; ++i) scene.step();  // ragdolls land, pairs settle
    double manifolds = 0;
    for (auto _ : state) {
        scene.step();
        manifolds += scene.manifolds();
    }
    state.counters["manifolds"] = manifolds / static_cast<double>(state.iterations());
}

void engineTraffic(benchmark::State& state) { runTraffic<EngineTraffic>(state); }
void plainTraffic(benchmark::State& state) { runTraffic<PlainTraffic>(state); }

BENCHMARK(engineTraffic)
    ->Name("Traffic/engine")
    ->ArgName("cars")
    ->Arg(0)
    ->Arg(16)
    ->Arg(256)
    ->Arg(4096)
    ->Iterations(kTicks)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(plainTraffic)
    ->Name("Traffic/plain_bullet")
    ->ArgName("cars")
    ->Arg(0)
    ->Arg(16)
    ->Arg(256)
    ->Arg(4096)
    ->Iterations(kTicks)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace bench
