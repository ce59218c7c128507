#pragma once
// The program: builds the engine for the options, loads the first scene and runs the loop,
// windowed or headless.
#include <memory>

#include "app/Options.h"
#include "app/ReplayTools.h"
#include "app/StopSignals.h"

namespace eng {
class Engine;
}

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
    /// Whether a screenshot is asked for at this frame (counted from 0).
    bool screenshotAt(long frame) const;
    /// Frames to run (-1: until the game quits).
    long lastFrame() const;
    /// Writes the pictures asked for at this frame (counted from 0).
    void takeScreenshots(long frame);
    /// The run's end: names every picture asked for and not written; returns `code`, or
    /// kScreenshotMissing when the run was otherwise fine and a picture is missing.
    int checkScreenshots(int code, long framesRun) const;

    /// The run's end: returns `code`, or kRuntimeError when the run was otherwise fine and a save
    /// of the progress was lost or a line could not be written to the log file.
    int checkOutputs(int code) const;

    /// Puts an empty store at options_.level of the cycle.
    void positionStore();
    /// The replay tools' run end: writes the recording; returns `code`, or an error's.
    int finishTools(int code);

    Options options_;
    StopSignals stopSignals_;
    std::unique_ptr<InputScript> script_;
    std::string scriptError_;
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<ReplayTools> tools_;
    std::vector<bool> written_;  // per options_.screenshots entry
};

}  // namespace app
