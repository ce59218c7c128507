// Spawning and destroying one car in a world that already holds traffic: through the engine (a
// copy of the car's template with its driver, its body added and removed), and as a plain Bullet
// user does it (a kinematic box body added to the world and removed). Our side does more on
// purpose: it makes and frees the scene objects and components the game sees as the car.
#include <benchmark/benchmark.h>

#include "EngineTraffic.h"
#include "PlainTraffic.h"

namespace bench {

namespace {

void engineSpawn(benchmark::State& state) {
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

void plainSpawn(benchmark::State& state) {
    PlainTraffic scene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 5; ++i) scene.step();
    int slot = 0;
    for (auto _ : state) {
        scene.addCar(slot++ % 64);
        scene.removeLastCar();
    }
}

BENCHMARK(engineSpawn)
    ->Name("SpawnAndDestroyCar/engine")
    ->ArgName("cars")
    ->Arg(256)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(plainSpawn)
    ->Name("SpawnAndDestroyCar/plain_bullet")
    ->ArgName("cars")
    ->Arg(256)
    ->Arg(4096)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace bench
