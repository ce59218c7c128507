// Core figures: ns per empty frame callback, µs per 50-object template copy, ms per 2,000-object
// scene load, µs per durable settings write. The store's folder is RACE_BENCH_DIR when set (put it
// on the disk whose fsync you want to measure), else the system's temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

namespace {

class EmptyTick : public eng::Component {
public:
    void onFrameTick() override {}
};

class Linked : public eng::Component {
public:
    eng::Ref<eng::GameObject> other;
    eng::Ref<Linked> peer;
    float speed = 1;
    static void reflect(eng::TypeBuilder<Linked>& t) {
        t.field("other", &Linked::other).field("peer", &Linked::peer).field("speed", &Linked::speed);
    }
};

std::string scratchDir(const std::string& name) {
    const char* base = std::getenv("RACE_BENCH_DIR");
    std::filesystem::path dir = base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    dir /= name + "-" + std::to_string(std::random_device{}());
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A file of n objects, every one with a Linked component that refers to its parent object and to
// the parent's component: one tree (each object has three children) or chains of ten.
std::string hierarchyJson(int n, bool oneTree) {
    std::string s = "{\"objects\": [\n";
    for (int i = 0; i < n; ++i) {
        int parent = oneTree ? (i == 0 ? -1 : (i - 1) / 3) : (i % 10 == 0 ? -1 : i - 1);
        s += "{\"id\": \"o" + std::to_string(i) + "\", \"name\": \"O" + std::to_string(i) + "\", \"tag\": \"Car\"";
        s += ", \"position\": [" + std::to_string(i % 7) + ", 0, 1]";
        if (parent >= 0) s += ", \"parent\": \"o" + std::to_string(parent) + "\"";
        s += ", \"components\": [{\"type\": \"Linked\", \"speed\": 2.5";
        if (parent >= 0)
            s += ", \"other\": \"#o" + std::to_string(parent) + "\", \"peer\": \"#o" + std::to_string(parent) +
                 ":Linked\"";
        s += "}]}";
        s += i + 1 < n ? ",\n" : "\n";
    }
    return s + "]}\n";
}

std::unique_ptr<eng::Engine> makeEngine(const std::string& contentDir) {
    eng::EngineConfig cfg;
    cfg.contentDir = contentDir;
    cfg.logToStderr = false;
    auto e = std::make_unique<eng::Engine>(cfg);
    e->types().add<EmptyTick>("EmptyTick");
    e->types().add<Linked>("Linked");
    return e;
}

void BM_FrameDispatch(benchmark::State& state) {
    auto e = makeEngine(".");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) e->createObject("t").addComponent<EmptyTick>();
    e->frame(0.02);
    for (auto _ : state) e->frame(0.02);
    // Frame ticks are the callbacks; the other phases' passes over the list are part of the cost.
    // Shown as seconds per callback ("9n" is 9 ns).
    state.counters["per_callback"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_CopyTemplate50(benchmark::State& state) {
    std::string dir = scratchDir("core-bench-copy");
    std::ofstream(dir + "/car50.json") << hierarchyJson(50, true);
    auto e = makeEngine(dir);
    eng::GameObject& tmpl = e->assets().templateRoot("car50.json");
    if (tmpl.transform().childCount() != 3) state.SkipWithError("the template is not one tree");
    int copies = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&e->instantiate(tmpl, eng::Vec3(0, 0, 1), eng::Quat(1, 0, 0, 0)));
        if (++copies % 64 == 0) {
            state.PauseTiming();
            e->clearScene();
            state.ResumeTiming();
        }
    }
    e.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CopyTemplate50)->Unit(benchmark::kMicrosecond);

void BM_LoadScene2000(benchmark::State& state) {
    std::string dir = scratchDir("core-bench-load");
    std::ofstream(dir + "/big.json") << hierarchyJson(2000, false);
    auto e = makeEngine(dir);
    for (auto _ : state) {
        if (!e->scenes().loadNow("big.json")) state.SkipWithError("the scene does not load");
    }
    e.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene2000)->Unit(benchmark::kMillisecond);

void BM_StoreWrite(benchmark::State& state) {
    std::string dir = scratchDir("core-bench-store");
    eng::Log log;
    log.setStderr(false);
    {
        eng::SettingsStore store(dir, log);
        int i = 0;
        for (auto _ : state) store.setInt("PlayerLevel", ++i);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
