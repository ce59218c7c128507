#pragma once
// The command line of `race`.
#include <optional>
#include <string>
#include <vector>

#include "traffic/StoredProgress.h"

namespace app {

struct Screenshot {
    std::string file;
    long frame = 0;
};

struct Options {
    bool headless = false;       // no window even when a display is there
    bool noRender = false;       // skip drawing entirely
    bool render = false;         // headless: draw every frame, not only the screenshots' frames
    bool autopilot = false;      // let the autopilot play in a window
    bool careless = false;       // the autopilot holds the stick straight ahead, never waiting
    bool json = false;           // one JSON object per race
    std::string scene;           // build name or content path; empty: the program's default
    long frames = -1;            // stop after this many frames (-1: run until done)
    int races = 3;               // headless: races to play
    double raceTimeLimit = 180;  // headless: game seconds a race may take before the run fails
    unsigned seed = 1;
    double fixedDt = 1.0 / 60.0;  // headless frame time
    std::string dataDir;          // settings store folder; empty: the default
    bool memoryStore = false;     // settings in memory only: the data folder's store is neither read nor written
    double lockWait = 5;          // seconds to wait for another game to let go of the data folder
    std::string logFile;
    std::string contentDir;  // empty: the built-in default
    std::vector<Screenshot> screenshots;
    std::string input;   // input script to play
    std::string record;  // file to record the input into
    std::string trace;   // file of the flight trace
    int level = -1;      // >= 0: position the store at this level of the cycle first
    bool balance = false;
    int seeds = 10;   // balance: seeds per level
    int levels = 20;  // balance: levels of the cycle, from level 0
    int workers = 0;  // balance: processes at once (0: one per core, at most 8)
};

/// Bounds of the balance report's --seeds (20 levels of 1000 seeds are hours of races) and --workers.
constexpr int kMaxBalanceSeeds = 1000;
constexpr int kMaxBalanceWorkers = 64;

/// Exit codes of the program (the README's table); a run ended by signal N exits with 128 + N.
enum ExitCode {
    kOk = 0,
    kBadArguments = 2,       // the command line or an input script
    kContentError = 3,       // content that fails to load
    kRuntimeError = 4,       // a race that never ends; a balance race that failed
    kScreenshotMissing = 5,  // a screenshot asked for and not written
    kProgressNotSaved = 6,   // a save of the progress that did not land, a store set aside as damaged
    kOutputFailed = 7,       // an output (trace, recording, log, balance report, standard output) not written whole
    kDataFolderInUse = 8,    // another game holds the data folder
};

/// Where a level lies in the game's cycle (the race controller's own rule).
using game::CyclePlace;
using game::cyclePlace;

/// The data folder: --data-dir, else $RACE_DATA_DIR, else $XDG_DATA_HOME/race, else ~/.local/share/race.
std::string defaultDataDir();

}  // namespace app
