#include "app/App.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Tells the page that the program's run is over, with its exit code.
EM_JS(void, pageRunEnded, (int code), {
    if (Module.pageRunEnded) Module.pageRunEnded(code);
});
#endif

#include "app/Autopilot.h"
#include "app/BalanceReport.h"
#include "app/DemoDriver.h"
#include "app/RaceSession.h"
#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/SdkEventLog.h"
#include "platform/store/DataFolderLock.h"
#include "platform/store/SettingsStore.h"

#ifndef RACE_DEFAULT_CONTENT_DIR
#define RACE_DEFAULT_CONTENT_DIR "content"
#endif

namespace app {

struct App::Windowed {
    Windowed(eng::Engine& e, const Options& o) : session(e, o, stdout) {}
    RaceSession session;  // prints each race; the autopilot plays in it when asked
    long frame = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    int sceneLoads = 0;
};

App::App(Options options) : options_(std::move(options)) {
    try {
        script_ = ReplayTools::loadScript(options_);  // its seed makes the engine
    } catch (const ScriptError& e) {
        scriptError_ = e.what();
    }
    eng::EngineConfig cfg;
    cfg.seed = options_.seed;
    cfg.contentDir = options_.contentDir.empty() ? RACE_DEFAULT_CONTENT_DIR : options_.contentDir;
    cfg.dataDir = options_.memoryStore ? std::string() : options_.dataDir.empty() ? defaultDataDir() : options_.dataDir;
    engine_ = std::make_unique<eng::Engine>(cfg);
}

App::~App() = default;

int App::start() {
    auto& e = *engine_;
    if (!options_.logFile.empty() && !e.log().openFile(options_.logFile)) {
        std::fprintf(stderr, "race: --log-file: cannot open '%s' for writing\n", options_.logFile.c_str());
        return kBadArguments;
    }
    if (const int code = lockDataFolder(); code != kOk) return code;
    // The program ends on SIGTERM, SIGINT and SIGHUP itself (StopSignals); SDL must not take them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // With no display there is no window to open; every subsystem hears it the same way.
    if (options_.noRender || eng::GraphicsDevice::noDisplay()) options_.headless = true;
    registerAllTypes(e.types());
    registerAppTypes(e.types());
    installSubsystems(e, options_);
    if (options_.level >= 0) positionStore();
    try {
        e.scenes().loadBuildList();
    } catch (const std::exception& ex) {
        std::fprintf(stderr, "race: %s\n", ex.what());
        return kContentError;
    }
    // A person starts at the menu; a run without a window goes straight to the race.
    std::string first = options_.scene;
    if (first.empty()) first = std::string(options_.headless ? "2" : "menu");
    if (!knownScene(first)) {
        std::string names;
        for (const auto& b : e.scenes().buildList()) names += (names.empty() ? "" : ", ") + b.name;
        // The game's own first scene missing from the list is the content's fault, not the caller's.
        if (options_.scene.empty()) {
            std::fprintf(stderr, "race: %s: no scene named '%s', which the game starts with (the list has %s)\n",
                         e.scenes().buildListName().c_str(), first.c_str(), names.c_str());
            return kContentError;
        }
        std::fprintf(stderr,
                     "race: --scene: no scene named '%s' (the build list has %s; a content path ends in .json)\n",
                     first.c_str(), names.c_str());
        return kBadArguments;
    }
    if (!e.scenes().loadNow(first)) return sceneNotLoaded(first);
    return kOk;
}

int App::sceneNotLoaded(const std::string& scene) const {
    if (scene.empty()) std::fprintf(stderr, "race: a scene the game went on to cannot be loaded:\n");
    else std::fprintf(stderr, "race: the scene '%s' cannot be loaded:\n", scene.c_str());
    for (const auto& line : engine_->scenes().lastErrors()) std::fprintf(stderr, "  %s\n", line.c_str());
    return kContentError;
}

int App::lockDataFolder() {
    const std::string& dir = engine_->config().dataDir;
    if (dir.empty()) return kOk;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    lock_ = std::make_unique<eng::DataFolderLock>();
    switch (lock_->acquire(dir, options_.lockWait, [] { return StopSignals::received() != 0; })) {
        case eng::DataFolderLock::Result::Held: return kOk;
        case eng::DataFolderLock::Result::Unavailable:
            // The store says what is wrong with a folder it cannot use; one it can is not kept
            // from another game.
            std::fprintf(stderr, "race: warning: %s; another game on this folder is not kept out\n",
                         lock_->message().c_str());
            return kOk;
        case eng::DataFolderLock::Result::InUse: break;
    }
    if (const int signal = StopSignals::received()) return stopped(signal, 0);
    std::fprintf(stderr, "race: %s; waited %g s for it (--lock-wait)\n", lock_->message().c_str(), options_.lockWait);
    return kDataFolderInUse;
}

bool App::knownScene(const std::string& name) const {
    if (name.ends_with(".json")) return true;  // a content path: the loader says what is wrong with it
    const auto& list = engine_->scenes().buildList();
    return std::any_of(list.begin(), list.end(), [&](const eng::BuildEntry& b) { return b.name == name; });
}

// The three keys describe one place in the cycle, so environment and round are derived from the
// level rather than set separately. Called only for a level of 0 or more; a negative one leaves
// the store as it is.
void App::positionStore() {
    auto& store = engine_->subsystem<eng::SettingsStore>();
    const CyclePlace place = cyclePlace(options_.level);
    store.setInt("PlayerLevel", options_.level);
    store.setInt("Environnumber", place.environment);
    store.setInt("Roundnumber", place.round);
}

int App::stopped(int signal, long framesRun) const {
    std::fprintf(stderr, "race: stopped by %s after %ld frames; every output is closed\n",
                 StopSignals::name(signal).c_str(), framesRun);
    return StopSignals::exitCode(signal);
}

int App::finish(int code, long framesRun) {
    const int signal = StopSignals::received();
    if (tools_ && !tools_->finish()) {
        std::fprintf(stderr, "race: %s\n", tools_->error().c_str());
        if (code == kOk) code = kOutputFailed;
    }
    // A run cut short misses its later pictures by its own choice.
    if (!signal) code = checkScreenshots(code, framesRun);
    code = checkStore(code);
    code = checkLogs(code);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "race: the standard output could not be written: %s\n", std::strerror(errno));
        if (code == kOk) code = kOutputFailed;
    }
    return signal ? stopped(signal, framesRun) : code;
}

int App::run() {
    if (!scriptError_.empty()) {
        std::fprintf(stderr, "race: %s\n", scriptError_.c_str());
        return kBadArguments;
    }
    if (options_.balance) return BalanceReport(options_, engine_->config().dataDir).run(stdout);
    if (const int code = start(); code != kOk) {
        // The store may have been read (and set aside) before the content failed.
        if (code == kContentError || code == kBadArguments) checkStore(kOk);
        return code;
    }
    tools_ = std::make_unique<ReplayTools>(*engine_, options_, std::move(script_));
    if (!tools_->ok()) {
        std::fprintf(stderr, "race: %s\n", tools_->error().c_str());
        return kBadArguments;
    }
    if (auto* r = engine_->findSubsystem<eng::Renderer>(); r && r->windowed()) return runWindowed();
    return runHeadless();
}

bool App::running(const RaceSession& session) const {
    return !engine_->quitRequested() && !session.done() && !tools_->done(session) && tools_->ok() &&
           engine_->scenes().failedLoads() == 0 && StopSignals::received() == 0;
}

bool App::screenshotAt(long frame) const {
    return std::any_of(options_.screenshots.begin(), options_.screenshots.end(),
                       [&](const Screenshot& s) { return s.frame == frame; });
}

long App::lastFrame() const {
    // A run that asks for pictures ends after the last one unless told how long to run.
    if (options_.frames >= 0 || options_.screenshots.empty()) return options_.frames;
    long last = 0;
    for (const auto& s : options_.screenshots) last = std::max(last, s.frame);
    // Frames count from 0 and the loops stop before this number: pictures at frames 30 and 120
    // give 121, so frame 120 still runs.
    return last + 1;
}

void App::takeScreenshots(long frame) {
    // The first call makes one flag per request, and later calls change nothing. A run of no
    // frames leaves the list empty.
    written_.resize(options_.screenshots.size(), false);
    for (size_t i = 0; i < options_.screenshots.size(); ++i) {
        const auto& s = options_.screenshots[i];
        // The scan goes on after a match, since several files may ask for the same frame.
        if (s.frame != frame) continue;
        if (auto* r = engine_->findSubsystem<eng::Renderer>(); r && r->drawing()) {
            written_[i] = r->saveScreenshot(s.file);
            continue;
        }
        engine_->log().error("screenshot '" + s.file + "' not written: nothing is drawn");
    }
}

int App::checkStore(int code) const {
    auto* store = engine_->findSubsystem<eng::SettingsStore>();
    if (!store) return code;
    store->close();
    if (!store->setAside().empty()) {
        std::fprintf(stderr,
                     "race: the settings store was damaged and was moved aside to '%s'; the progress starts again\n",
                     store->setAside().c_str());
        if (code == kOk) code = kProgressNotSaved;
    }
    if (store->unsaved()) {
        std::fprintf(stderr, "race: the progress was not saved: %s\n", store->unsavedReason().c_str());
        if (code == kOk) code = kProgressNotSaved;
    }
    return code;
}

int App::checkLogs(int code) const {
    if (!options_.logFile.empty() && (!engine_->log().closeFile() || engine_->log().fileFailed())) {
        std::fprintf(stderr, "race: --log-file: lines could not be written to '%s'\n", options_.logFile.c_str());
        if (code == kOk) code = kOutputFailed;
    }
    if (auto* sdk = engine_->findSubsystem<eng::AnalyticsSdk>(); sdk && !sdk->events().writeError().empty()) {
        std::fprintf(stderr, "race: %s\n", sdk->events().writeError().c_str());
        if (code == kOk) code = kOutputFailed;
    }
    return code;
}

int App::checkScreenshots(int code, long framesRun) const {
    bool missing = false;
    for (size_t i = 0; i < options_.screenshots.size(); ++i) {
        // The size test covers a run that ended before its first frame, when written_ is still
        // empty.
        if (i < written_.size() && written_[i]) continue;
        const auto& s = options_.screenshots[i];
        missing = true;
        // framesRun is a count, so after 100 frames the last one run was 99 and a picture at frame
        // 100 was never reached.
        if (s.frame >= framesRun)
            std::fprintf(stderr,
                         "race: screenshot '%s' not written: the run ended after %ld frames, before frame %ld\n",
                         s.file.c_str(), framesRun, s.frame);
        else std::fprintf(stderr, "race: screenshot '%s' (frame %ld) not written\n", s.file.c_str(), s.frame);
    }
    return missing && code == kOk ? kScreenshotMissing : code;
}

int App::runHeadless() {
    auto& e = *engine_;
    const long frames = lastFrame();
    // Nobody looks at a headless frame but a screenshot: only those are drawn, unless told otherwise.
    auto* renderer = e.findSubsystem<eng::Renderer>();
    if (renderer) renderer->setDrawOnRequest(!options_.render);
    RaceSession session(e, options_, stdout);
    long i = 0;
    for (; (frames < 0 || i < frames) && running(session); ++i) {
        if (renderer && screenshotAt(i)) renderer->drawNextFrame();
        tools_->beforeFrame(session);
        session.step(options_.fixedDt);
        tools_->afterFrame(i, session);
        takeScreenshots(i);
    }
    const int code = e.scenes().failedLoads() ? sceneNotLoaded("") : session.failed() ? kRuntimeError : e.exitCode();
    return finish(code, i);
}

int App::runWindowed() {
    windowed_ = std::make_unique<Windowed>(*engine_, options_);
#ifdef __EMSCRIPTEN__
    // A page may not block: the browser calls each frame from its own loop (at the display's
    // rate), and this call never returns; the page hears the run's end from pageRunEnded.
    emscripten_set_main_loop_arg([](void* app) { static_cast<App*>(app)->browserFrame(); }, this, 0, true);
    return kOk;
#else
    while (windowedFrame()) {}
    return windowedEnd();
#endif
}

bool App::windowedFrame() {
    Windowed& w = *windowed_;
    const long frames = lastFrame();
    if ((frames >= 0 && w.frame >= frames) || !running(w.session)) return false;
    // Real frame time: the swap waits for the display, so this is the display's rate.
    const Uint64 now = SDL_GetPerformanceCounter();
    double dt = w.frame == 0 || ReplayTools::lockstep(options_)
                    ? options_.fixedDt
                    : static_cast<double>(now - w.last) / static_cast<double>(SDL_GetPerformanceFrequency());
    w.last = now;
#ifndef __EMSCRIPTEN__
    // The engine stops the game clock while paused; do not spin meanwhile (a page's hidden tab
    // gets no frames at all).
    if (engine_->paused()) SDL_Delay(16);
#endif
    dt = std::min(dt, 0.25);
    tools_->beforeFrame(w.session);
    w.session.step(dt);
    tools_->afterFrame(w.frame, w.session);
    takeScreenshots(w.frame);
    ++w.frame;
    return true;
}

int App::windowedEnd() {
    const int code = engine_->scenes().failedLoads() ? sceneNotLoaded("") : engine_->exitCode();
    return finish(code, windowed_->frame);
}

#ifdef __EMSCRIPTEN__
void App::browserFrame() {
    if (!windowedFrame()) {
        emscripten_cancel_main_loop();
        const int code = windowedEnd();
        pageRunEnded(code);
        return;
    }
    // A phone's screen has two or three device pixels to a point: the scene is drawn at most
    // 540 pixels across (as a 720-pixel picture's), and stretched; the UI keeps every pixel.
    if (auto* r = engine_->findSubsystem<eng::Renderer>(); r && r->width() > 0)
        r->setRenderScale(std::min(eng::Renderer::kDefaultRenderScale, 540.0f / static_cast<float>(r->width())));
    // A page can be closed at any moment, with no last write: a recording is written whenever
    // a scene loads, so that it holds every input up to the last load.
    const int loads = engine_->scenes().loadCount();
    if (!options_.record.empty() && loads != windowed_->sceneLoads && !tools_->saveRecording())
        std::fprintf(stderr, "race: %s\n", tools_->error().c_str());
    windowed_->sceneLoads = loads;
}
#endif

}  // namespace app
