// Core figures, each beside its plain counterpart where there is one:
// FrameDispatch: ns per empty frame callback through the engine's frame; plain_loop is a vector of
// objects with one virtual call each. The engine does more on purpose: every phase of the frame,
// the active and enabled checks, and a dispatcher that contains a throwing callback.
// CopyTemplate50: µs per 50-object template copy (our object model; no plain counterpart).
// LoadScene2000: ms per first load of a 2,000-object scene (read, parse, build the kept prototype,
// copy it); plain_json is nlohmann-json parsing the same file into a document, the library part of
// the load. ReloadScene2000: ms per later load of the same scene, a copy of the kept prototype
// (no plain counterpart).
// RemoveObjects/N: µs per removal of N objects (a component and one tag each) at the end of a frame;
// per_object stays flat when removal is linear in what is removed.
// StoreWrite: µs per durable settings write, wall clock (the fsync is the cost); plain_sqlite is
// SQLite at its default pragmas (rollback journal, FULL sync, as ours) with one prepared statement
// kept for every write. The store's folder is RACE_BENCH_DIR when set (put it on the disk whose
// fsync you want to measure), else the system's temporary folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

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
BENCHMARK(BM_FrameDispatch)->Name("FrameDispatch/engine")->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct PlainTick {
    virtual ~PlainTick() = default;
    // Out of line, as a component in its own source file is: the loop pays one real call each.
    [[gnu::noinline]] virtual void onFrameTick() { benchmark::ClobberMemory(); }
};

void BM_FrameDispatchPlain(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<PlainTick>> ticks;
    for (int i = 0; i < n; ++i) ticks.push_back(std::make_unique<PlainTick>());
    for (auto _ : state) {
        for (auto& t : ticks) {
            PlainTick* p = t.get();
            benchmark::DoNotOptimize(p);
            p->onFrameTick();
        }
    }
    state.counters["per_callback"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatchPlain)
    ->Name("FrameDispatch/plain_loop")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_CopyTemplate50)->Name("CopyTemplate50/engine")->Unit(benchmark::kMicrosecond);

void BM_LoadScene2000(benchmark::State& state) {
    std::string dir = scratchDir("core-bench-load");
    std::ofstream(dir + "/big.json") << hierarchyJson(2000, false);
    auto e = makeEngine(dir);
    for (auto _ : state) {
        e->scenes().dropPrototypes();  // a first load each time
        if (!e->scenes().loadNow("big.json")) state.SkipWithError("the scene does not load");
    }
    e.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene2000)->Name("LoadScene2000/engine")->Unit(benchmark::kMillisecond);

void BM_ReloadScene2000(benchmark::State& state) {
    std::string dir = scratchDir("core-bench-reload");
    std::ofstream(dir + "/big.json") << hierarchyJson(2000, false);
    auto e = makeEngine(dir);
    if (!e->scenes().loadNow("big.json")) state.SkipWithError("the scene does not load");
    for (auto _ : state) {
        if (!e->scenes().loadNow("big.json")) state.SkipWithError("the scene does not load");
    }
    e.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReloadScene2000)->Name("ReloadScene2000/engine")->Unit(benchmark::kMillisecond);

void BM_RemoveObjects(benchmark::State& state) {
    auto e = makeEngine(".");
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) {
            auto& o = e->createObject("o");
            o.setTag("Car");
            o.addComponent<EmptyTick>();
        }
        for (const auto& o : e->objects()) e->destroy(*o);
        state.ResumeTiming();
        e->removeDestroyed();
    }
    state.counters["per_object"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RemoveObjects)
    ->Name("RemoveObjects/engine")
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMicrosecond);

void BM_LoadScene2000Plain(benchmark::State& state) {
    std::string dir = scratchDir("core-bench-parse");
    std::ofstream(dir + "/big.json") << hierarchyJson(2000, false);
    for (auto _ : state) {
        std::ifstream in(dir + "/big.json");
        auto doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded() || doc["objects"].size() != 2000) state.SkipWithError("the scene does not parse");
        benchmark::DoNotOptimize(doc);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene2000Plain)->Name("LoadScene2000/plain_json")->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_StoreWrite)->Name("StoreWrite/engine")->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StoreWritePlain(benchmark::State& state) {
    std::string dir = scratchDir("core-bench-sqlite");
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    if (sqlite3_open((dir + "/settings.sqlite").c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "CREATE TABLE settings(key TEXT PRIMARY KEY, value)", nullptr, nullptr, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", -1, &put, nullptr) !=
            SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(db));
    } else {
        int i = 0;
        for (auto _ : state) {
            sqlite3_bind_text(put, 1, "PlayerLevel", -1, SQLITE_STATIC);
            sqlite3_bind_int(put, 2, ++i);
            if (sqlite3_step(put) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_reset(put);
        }
    }
    sqlite3_finalize(put);
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreWritePlain)->Name("StoreWrite/plain_sqlite")->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
