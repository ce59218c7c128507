#pragma once
// The player's progress as the settings store holds it, range-checked where it is read. A store
// can hold anything (an older build's bug, a hand edit, a damaged disk): an environment or round
// outside its range, or one that does not fit 32 bits, is taken as the level's own place in the
// cycle, and a level past the 32-bit range as the nearest level there is, so every stored value
// gives a playable race. A level below 0 is the player's own and is played as it stands. A value
// of another kind than an integer (a text, a real number, NULL) is mended the same way: an
// environment or round as the level's own place, a level as the first level of the stored place
// (level 0, with its own place, when that is mended too), so that the three numbers a won race
// saves agree with one another. `mended` says what was taken otherwise.
#include <cstdint>
#include <string>

namespace eng {
class SettingsStore;
}

namespace game {

/// Where a level lies in the game's cycle of five environments of four rounds each. Levels below 0
/// continue the cycle backwards (level -1 is environment 4, round 3), so a won race steps to the
/// next place as it does from any other level.
struct CyclePlace {
    int environment = 0;
    int round = 0;
};
inline CyclePlace cyclePlace(int level) {
    auto floorMod = [](int v, int m) { return (v % m + m) % m; };
    const int cycle = level / 4 - (level % 4 < 0 ? 1 : 0);
    return {floorMod(cycle, 5), floorMod(level, 4)};
}

struct StoredProgress {
    int32_t level = 0;
    int32_t environment = 0;
    int32_t round = 0;
    /// The stored environment was out of range (its replacement is not in the store yet).
    bool environmentMended = false;
    /// What was out of range and what was used instead; empty when every value was in range.
    std::string mended;

    /// Reads "PlayerLevel", "Environnumber" and "Roundnumber" (absent: 0).
    static StoredProgress read(const eng::SettingsStore& store);
};

}  // namespace game
