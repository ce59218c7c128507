#include "app/App.h"

#include <cstdio>
#include <filesystem>

#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneManager.h"

#ifndef RACE_DEFAULT_CONTENT_DIR
#define RACE_DEFAULT_CONTENT_DIR "content"
#endif

namespace app {

App::App(Options options) : options_(std::move(options)) {
    eng::EngineConfig cfg;
    cfg.seed = options_.seed;
    cfg.contentDir = options_.contentDir.empty() ? RACE_DEFAULT_CONTENT_DIR : options_.contentDir;
    cfg.dataDir = options_.dataDir.empty() ? defaultDataDir() : options_.dataDir;
    engine_ = std::make_unique<eng::Engine>(cfg);
}

App::~App() = default;

bool App::start() {
    auto& e = *engine_;
    if (!options_.logFile.empty() && !e.log().openFile(options_.logFile)) {
        std::fprintf(stderr, "race: cannot open log file '%s'\n", options_.logFile.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(e.config().dataDir, ec);
    registerAllTypes(e.types());
    installSubsystems(e, options_);
    try {
        e.scenes().loadBuildList();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "race: %s\n", ex.what());
        return false;
    }
    std::string first = options_.scene;
    if (first.empty()) first = "2";
    if (!e.scenes().loadNow(first)) {
        std::fprintf(stderr, "race: the scene '%s' cannot be loaded:\n", first.c_str());
        for (const auto& line : e.scenes().lastErrors()) std::fprintf(stderr, "  %s\n", line.c_str());
        return false;
    }
    return true;
}

int App::run() {
    if (!start()) return kContentError;
    return runHeadless();
}

int App::runHeadless() {
    auto& e = *engine_;
    long frames = options_.frames;
    for (long i = 0; (frames < 0 || i < frames) && !e.quitRequested(); ++i) e.frame(options_.fixedDt);
    return e.exitCode();
}

}  // namespace app
