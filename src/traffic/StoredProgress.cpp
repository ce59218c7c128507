#include "traffic/StoredProgress.h"

#include <optional>

#include "platform/store/SettingsStore.h"

namespace game {

namespace {

using StoredInt = eng::SettingsStore::StoredInt;

void note(std::string& mended, const std::string& text) { mended += (mended.empty() ? "" : "; ") + text; }

// A stored place in the cycle that is an integer in 0..last (absent counts as 0).
bool inPlace(const StoredInt& v, int64_t last) {
    if (v.present && !v.value) return false;
    const int64_t n = v.value.value_or(0);
    return n >= 0 && n <= last;
}

}  // namespace

StoredProgress StoredProgress::read(const eng::SettingsStore& store) {
    StoredProgress p;
    const StoredInt level = store.findInt("PlayerLevel");
    const StoredInt environment = store.findInt("Environnumber");
    const StoredInt round = store.findInt("Roundnumber");
    if (level.present && !level.value) {
        // No number to be had: the first level of the stored place in the cycle (or level 0), so
        // that the level, environment and round a win saves agree with one another.
        const bool placed = inPlace(environment, 4) && inPlace(round, 3);
        p.level = placed ? static_cast<int32_t>(environment.value.value_or(0) * 4 + round.value.value_or(0)) : 0;
        note(p.mended, "PlayerLevel holds " + level.held + ", not an integer, level " + std::to_string(p.level) +
                           (placed ? " (the first of the stored environment and round)" : "") + " is played");
    } else if (const int64_t v = level.value.value_or(0); v < INT32_MIN || v > INT32_MAX) {
        p.level = v < INT32_MIN ? INT32_MIN : INT32_MAX;
        note(p.mended, "PlayerLevel " + std::to_string(v) + " does not fit 32 bits, level " + std::to_string(p.level) +
                           " is played");
    } else {
        p.level = static_cast<int32_t>(v);
    }
    // A level that had no number and no place of its own takes its environment and round with it.
    const bool followLevel = level.present && !level.value && p.level == 0;
    const CyclePlace own = cyclePlace(p.level);
    auto place = [&](const char* key, const StoredInt& v, int32_t last, int32_t fallback, int32_t& out) {
        const bool fits = inPlace(v, last);
        if (fits && (!followLevel || v.value.value_or(0) == fallback)) {
            out = static_cast<int32_t>(v.value.value_or(0));
            return false;
        }
        const std::string what = !v.value ? "holds " + v.held + ", not an integer"
                                 : fits   ? std::to_string(*v.value) + " has no readable level"
                                          : std::to_string(*v.value) + " is outside 0.." + std::to_string(last);
        note(p.mended, std::string(key) + " " + what + ", the level's own " + std::to_string(fallback) + " is played");
        out = fallback;
        return true;
    };
    p.environmentMended = place("Environnumber", environment, 4, own.environment, p.environment);
    place("Roundnumber", round, 3, own.round, p.round);
    if (p.level == INT32_MAX) note(p.mended, "PlayerLevel is at its largest, a won race keeps it there");
    return p;
}

}  // namespace game
