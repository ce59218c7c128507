#pragma once
// The program: builds the engine for the options, loads the first scene and runs the loop,
// windowed or headless.
#include <memory>

#include "app/Options.h"

namespace eng {
class Engine;
}

namespace app {

class App {
public:
    explicit App(Options options);
    ~App();
    /// Runs to the end; returns the process exit code.
    int run();
    eng::Engine& engine() { return *engine_; }

private:
    bool start();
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

    Options options_;
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace app
