#pragma once
// The whole game for the benchmarks that time it: an engine wired as `race --headless --no-render`
// wires it (or as `race --headless` when it draws), on a data folder of its own that goes with it.
// RACE_CONTENT_DIR overrides the content.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"

namespace bench {

/// The content folder: $RACE_CONTENT_DIR, else the one the build knows.
inline std::string contentDir() {
    const char* env = std::getenv("RACE_CONTENT_DIR");
    return env && *env ? env : RACE_DEFAULT_CONTENT_DIR;
}

/// The game on the race scene, in a data folder named after `name` and the process.
struct BenchGame {
    std::string dataDir;
    app::Options options;
    std::unique_ptr<eng::Engine> engine;

    explicit BenchGame(const std::string& name, bool draw = false) {
        dataDir = (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))).string();
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        options.headless = true;
        options.noRender = !draw;
        options.dataDir = dataDir;
        options.races = 1 << 30;
        eng::EngineConfig cfg;
        cfg.contentDir = contentDir();
        cfg.dataDir = dataDir;
        cfg.logToStderr = false;
        engine = std::make_unique<eng::Engine>(cfg);
        app::registerAllTypes(engine->types());
        app::installSubsystems(*engine, options);
        engine->scenes().loadBuildList();
        if (!engine->scenes().loadNow("2")) std::abort();
    }
    ~BenchGame() {
        engine.reset();
        std::filesystem::remove_all(dataDir);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;
};

}  // namespace bench
