#include "traffic/StoredProgress.h"

#include <optional>

#include "platform/store/SettingsStore.h"

namespace game {

namespace {

void note(std::string& mended, const std::string& text) { mended += (mended.empty() ? "" : "; ") + text; }

}  // namespace

StoredProgress StoredProgress::read(const eng::SettingsStore& store) {
    StoredProgress p;
    const int64_t level = store.findInt("PlayerLevel").value_or(0);
    if (level < INT32_MIN) {
        note(p.mended, "PlayerLevel " + std::to_string(level) + " does not fit 32 bits, level " +
                           std::to_string(INT32_MIN) + " is played");
        p.level = INT32_MIN;
    } else if (level > INT32_MAX) {
        note(p.mended, "PlayerLevel " + std::to_string(level) + " does not fit 32 bits, level " +
                           std::to_string(INT32_MAX) + " is played");
        p.level = INT32_MAX;
    } else {
        p.level = static_cast<int32_t>(level);
    }
    const CyclePlace own = cyclePlace(p.level);
    auto inRange = [&](const char* key, int32_t last, int32_t fallback, int32_t& out) {
        const int64_t v = store.findInt(key).value_or(0);
        if (v >= 0 && v <= last) {
            out = static_cast<int32_t>(v);
            return false;
        }
        note(p.mended, std::string(key) + " " + std::to_string(v) + " is outside 0.." + std::to_string(last) +
                           ", the level's own " + std::to_string(fallback) + " is played");
        out = fallback;
        return true;
    };
    p.environmentMended = inRange("Environnumber", 4, own.environment, p.environment);
    inRange("Roundnumber", 3, own.round, p.round);
    if (p.level == INT32_MAX) note(p.mended, "PlayerLevel is at its largest, a won race keeps it there");
    return p;
}

}  // namespace game
