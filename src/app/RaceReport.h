#pragma once
// One finished race as the program prints it: the level it was, how it ended, how long it took and
// the four rows of the result panel exactly as their labels read; in JSON also the state hash of the
// moment the panel showed, which tells two builds' or processors' races apart to the last bit.
#include <array>
#include <string>

namespace app {

struct RaceReport {
    struct Row {
        std::string name;
        std::string distance;
    };
    int race = 0;  ///< 1 for the first race of the run
    int level = 0;
    int environment = 0;
    int round = 0;
    bool win = false;
    double seconds = 0;  ///< game seconds from the race start to the race end
    int hits = 0;        ///< times the player's runner was thrown before the race end
    std::string state;   ///< StateHash (16 hex digits) when the result panel showed
    std::array<Row, 4> rows;

    /// `race K  level L  environment E  round R  win|loss  T s`, then one `rank  name  distance`
    /// line per row; every line ends in a newline.
    std::string text() const;
    /// One JSON object on one line (with its newline); it also has the hits and the state hash.
    std::string json() const;
};

}  // namespace app
