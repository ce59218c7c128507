// Spawning and destroying one car through the engine, in a world that already holds traffic.
#include <benchmark/benchmark.h>

#include "EngineTraffic.h"

namespace bench {

namespace {

void BM_SpawnAndDestroyCar(benchmark::State& state) {
    EngineTraffic scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 5; ++i) scene.step();
    int slot = 0;
    for (auto _ : state) {
        eng::GameObject& car = scene.spawnCar(slot++ % 64);
        scene.world().flush();
        scene.engine().destroy(car);
        scene.engine().removeDestroyed();
        scene.world().flush();
    }
}
BENCHMARK(BM_SpawnAndDestroyCar)->Arg(256)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace bench
