/*
 * Maps one raw 32-bit draw onto a range; an empty integer range uses no draw.
 */
#include "platform/core/Random.h"

namespace eng {

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    // Scales the draw without division: with span 6, a draw of 2^31 picks 3.
    uint64_t pick = (static_cast<uint64_t>(next()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(pick));
}

float Random::range(float lo, float hi) {
    double u = static_cast<double>(next()) / 4294967295.0;  // 0..1 inclusive
    return static_cast<float>(lo + (static_cast<double>(hi) - lo) * u);
}

}  // namespace eng
