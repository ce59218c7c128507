/*
 * Advances the scaled frame clock, then lets fixed steps catch up with it until nextFixedStep()
 * returns false.
 */
#include "platform/time/GameClock.h"

#include <algorithm>
#include <cmath>

namespace eng {

void GameClock::setFixedStep(double seconds) { fixedStepUs_ = std::max<int64_t>(1000, std::llround(seconds * kMicro)); }

void GameClock::setMaxDelta(double seconds) { maxDeltaUs_ = std::max<int64_t>(1, std::llround(seconds * kMicro)); }

void GameClock::beginFrame(double realDt) {
    if (!(realDt > 0)) realDt = 0;  // also catches NaN
    unscaledDelta_ = realDt;
    realTime_ += realDt;
    // Capping at 1e6 seconds keeps the rounded product within int64_t.
    int64_t scaled = std::llround(std::min(realDt * timeScale_, 1e6) * kMicro);
    frameDeltaUs_ = std::min(scaled, maxDeltaUs_);
    frameUs_ += frameDeltaUs_;
    ++frameCount_;
}

bool GameClock::nextFixedStep() {
    // With 20 ms steps and 50 ms elapsed, two steps fit and 10 ms carry over.
    if (fixedUs_ + fixedStepUs_ > frameUs_) return false;
    fixedUs_ += fixedStepUs_;
    return true;
}

void GameClock::reset() { *this = GameClock(); }

}  // namespace eng
