#pragma once
// The program's main job without a window: the autopilot plays races one after another from the
// stored progress, and each race is printed once its result panel is shown. A race starts when
// the race scene is loaded and ends when the race controller decides it; the autopilot then taps
// the panel's button, which stores the progress (on a win) and reloads the scene for the next race.
// The run is over once the last race's button has taken the game to the next load.
//
// The autopilot plays when asked (Options::autopilot) and in headless runs without an input
// script; with a script it only taps and leaves the joystick to the script. Without the autopilot
// the session only watches and prints (a person or a script plays). The time limit holds headless.
#include <cstdio>
#include <vector>

#include "app/Autopilot.h"
#include "app/Options.h"
#include "app/RaceReport.h"
#include "app/StateHash.h"

namespace eng {
class Engine;
}

namespace game {
class GameManager;
}

namespace app {

class RaceSession {
public:
    /// Starts watching the scene that is loaded now; prints to `out` (nullptr: prints nothing).
    RaceSession(eng::Engine& engine, const Options& options, std::FILE* out);

    /// One frame of length dt: the autopilot's look and move, the engine frame, the race watch.
    void step(double dt);

    /// Every race asked for is played and its button pressed, or a race did not end in time.
    /// A person's windowed races never end the run.
    bool done() const { return done_; }
    /// Whether the autopilot plays (taps, and steers unless a script does).
    bool piloted() const { return pilot_; }
    /// The race being played, or the last one printed; 0 before the first.
    int raceNumber() const { return static_cast<int>(reports_.size()) + (racing_ ? 1 : 0); }
    /// A race did not end within the time limit.
    bool failed() const { return failed_; }
    const std::vector<RaceReport>& reports() const { return reports_; }
    Autopilot& autopilot() { return autopilot_; }

private:
    void sceneLoaded();
    void watch(game::GameManager& gm);
    RaceReport report(game::GameManager& gm, bool win);

    eng::Engine& engine_;
    const Options& options_;
    std::FILE* out_;
    Autopilot autopilot_;
    StateHash hash_;
    std::vector<RaceReport> reports_;
    int sceneLoads_ = -1;
    bool racing_ = false;  // the loaded scene is a race that has not been printed yet
    bool decided_ = false;
    double startedAt_ = 0;
    double decidedAt_ = 0;
    bool done_ = false;
    bool failed_ = false;
    bool pilot_ = true;
    int hits_ = 0;
    bool thrown_ = false;  // the player's runner was ragdolled at the last look
};

}  // namespace app
