#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/java/JavaModule.h"
#include "platform/java/JavaRuntime.h"
#include "services/HapticFeedback.h"

namespace {

struct JavaEngine {
    eng::Engine engine{[] {
        eng::EngineConfig c;
        c.logToStderr = false;
        return c;
    }()};
    JavaEngine() {
        engine.log().setStderr(false);
        eng::installJava(engine);
        eng::JavaRuntime::instance().available();
        game::HapticFeedback::SetVibrationOn(true);
        game::HapticFeedback::Vibrate(game::UIFeedbackType::ImpactHeavy);  // makes the handles
    }
};

JavaEngine& shared() {
    static JavaEngine e;
    return e;
}

// One impact's vibration: the facade, the vibrator and one Java call.
void BM_VibrateHeavy(benchmark::State& state) {
    auto& e = shared();
    for (auto _ : state) {
        game::HapticFeedback::Vibrate(game::UIFeedbackType::ImpactHeavy);
        state.PauseTiming();
        eng::JavaRuntime::instance().takeDesktopLines();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(&e);
}
BENCHMARK(BM_VibrateHeavy);

// What every frame pays while the JVM runs and nothing was queued.
void BM_FrameDrainEmpty(benchmark::State& state) {
    auto& e = shared();
    eng::JavaRuntime::instance().takeDesktopLines();
    for (auto _ : state) benchmark::DoNotOptimize(eng::JavaRuntime::instance().takeDesktopLines());
    benchmark::DoNotOptimize(&e);
}
BENCHMARK(BM_FrameDrainEmpty);

}  // namespace

BENCHMARK_MAIN();
