#pragma once
// The balance report: the autopilot plays every level of the 20-level cycle for each seed, once
// with care and once carelessly (the stick straight ahead from the first frame), each race in a
// process of its own (this program, headless and drawing nothing, on a store in memory positioned
// at the level), several at once. The processes die with this one, whatever ends it. It prints the
// table
//   level  environment  round  races  wins  win%  median-s  hits/race  careless-win%  careless-s  careless-hits
// and writes balance.json (every race and the table) and balance.png (a chart drawn by
// tools/balance_chart.py with matplotlib) into the data folder.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/ChildProcess.h"
#include "app/Options.h"

namespace app {

class BalanceReport {
public:
    struct Race {
        int level = 0;
        unsigned seed = 0;
        bool win = false;
        double seconds = 0;
        int hits = 0;
        bool careless = false;  // played with the stick straight ahead
    };
    /// What the races of one way of playing a level came to.
    struct Outcome {
        int races = 0, wins = 0;
        double winRate = 0;  // percent
        double medianSeconds = 0;
        double hitsPerRace = 0;
    };
    struct Level {
        int level = 0, environment = 0, round = 0;
        Outcome careful, careless;
    };

    BalanceReport(const Options& options, std::string dataDir);

    /// Plays, prints and writes; returns the exit code.
    int run(std::FILE* out);

    /// One row per level, in level order.
    static std::vector<Level> summarise(const std::vector<Race>& races);
    /// The printed table, header first.
    static std::string table(const std::vector<Level>& levels);

private:
    struct Running;
    /// Plays every race; kOk, or the exit code after a message on stderr (a race that failed, a
    /// stop signal: then every race still running is ended first).
    int play(std::vector<Race>& races);
    /// Starts the race's process; nullptr (with a message) when it cannot start.
    std::unique_ptr<ChildProcess> startRace(const Race& race) const;
    /// Reads the result of a race whose process has closed its output; false (with a message and
    /// its log) when it failed.
    static bool collect(Race& race, ChildProcess& child);
    /// Waits (at most a tenth of a second) for output or the end of one of them.
    static void waitForOutput(const std::vector<Running>& running);
    /// Ends every process still running for `signal` and says so, with `when`; its exit code.
    static int stopped(int signal, std::vector<Running>& running, const std::string& when);
    bool writeJson(const std::string& file, const std::vector<Race>& races, const std::vector<Level>& levels) const;
    /// kOk, or the exit code.
    int drawChart(const std::string& json, const std::string& png) const;

    Options options_;
    std::string dataDir_;
    std::string exe_;  // this program
};

}  // namespace app
