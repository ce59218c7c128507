#pragma once
// The program: builds the engine for the options, loads the first scene and runs the loop,
// windowed or headless.
#include <memory>

#include "app/Options.h"
#include "app/ReplayTools.h"
#include "app/StopSignals.h"

namespace eng {
class DataFolderLock;
class Engine;
}  // namespace eng

namespace app {

class RaceSession;

class App {
public:
    explicit App(Options options);
    ~App();
    /// Runs to the end; returns the process exit code.
    int run();
    eng::Engine& engine() { return *engine_; }

private:
    /// Opens the log file, wires the engine and loads the first scene; kOk or the exit code.
    int start();
    /// A build name of the build list, or a content path.
    bool knownScene(const std::string& name) const;
    /// Prints why the scene (empty: the one the game went on to) did not load; kContentError.
    int sceneNotLoaded(const std::string& scene) const;
    /// Whether the loop goes on: nothing has ended the run (the game, the session, the tools, a
    /// scene that failed to load).
    bool running(const RaceSession& session) const;
    /// Fixed frame time, as fast as it goes.
    int runHeadless();
    /// Real frame time at the display's rate.
    int runWindowed();
    /// One windowed frame; false (and nothing done) once the run is over.
    bool windowedFrame();
    /// The windowed run's end: the outputs' checks; returns the exit code.
    int windowedEnd();
    /// The browser's call for each frame.
    void browserFrame();
    /// Whether a screenshot is asked for at this frame (counted from 0).
    bool screenshotAt(long frame) const;
    /// Frames to run (-1: until the game quits).
    long lastFrame() const;
    /// Writes the pictures asked for at this frame (counted from 0).
    void takeScreenshots(long frame);
    /// The run's end: names every picture asked for and not written; returns `code`, or
    /// kScreenshotMissing when the run was otherwise fine and a picture is missing.
    int checkScreenshots(int code, long framesRun) const;
    /// Takes the lock of the data folder; kOk, kDataFolderInUse, or a stop signal's code.
    int lockDataFolder();
    /// The run's end, however it came: closes and checks every output (the trace and recording,
    /// the store, the log file, standard output) and says what failed; returns `code`, or the
    /// first failure's code when the run was otherwise fine, or a stop signal's code above all.
    int finish(int code, long framesRun);
    /// Closes the store; `code`, or kProgressNotSaved for a save that did not land or a store set aside.
    int checkStore(int code) const;
    /// Closes the log file; `code`, or kOutputFailed for a line that was not written there or in
    /// the SDK layers' event log.
    int checkLogs(int code) const;
    /// Says that `signal` stopped the run; its exit code.
    int stopped(int signal, long framesRun) const;

    /// Puts an empty store at options_.level of the cycle.
    void positionStore();

    Options options_;
    StopSignals stopSignals_;
    std::unique_ptr<eng::DataFolderLock> lock_;  // let go after the engine (and its store) is gone
    std::unique_ptr<InputScript> script_;
    std::string scriptError_;
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<ReplayTools> tools_;
    std::vector<bool> written_;  // per options_.screenshots entry
    struct Windowed;
    std::unique_ptr<Windowed> windowed_;
};

}  // namespace app
