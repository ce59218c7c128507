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
    int runHeadless();

    Options options_;
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace app
