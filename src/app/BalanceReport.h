#pragma once
// The balance report: the autopilot plays every level of the 20-level cycle for each seed, each
// race in a process of its own (this program, headless and drawing nothing, on an empty store
// positioned at the level), several at once. It prints the table
//   level  environment  round  races  wins  win%  median-s  hits/race
// and writes balance.json (every race and the table) and balance.png (a chart drawn by
// tools/balance_chart.py with matplotlib) into the data folder.
#include <cstdio>
#include <string>
#include <vector>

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
    };
    struct Level {
        int level = 0, environment = 0, round = 0;
        int races = 0, wins = 0;
        double winRate = 0;  // percent
        double medianSeconds = 0;
        double hitsPerRace = 0;
    };

    BalanceReport(const Options& options, std::string dataDir);

    /// Plays, prints and writes; returns the exit code.
    int run(std::FILE* out);

    /// One row per level, in level order.
    static std::vector<Level> summarise(const std::vector<Race>& races);
    /// The printed table, header first.
    static std::string table(const std::vector<Level>& levels);

private:
    /// Plays every race; false (with a message on stderr) when one fails.
    bool play(std::vector<Race>& races);
    bool writeJson(const std::string& file, const std::vector<Race>& races, const std::vector<Level>& levels) const;
    bool drawChart(const std::string& json, const std::string& png) const;

    Options options_;
    std::string dataDir_;
};

}  // namespace app
