/*
 * Adds each frame's scaled, capped length to the frame clock, which the fixed clock then follows
 * in whole steps.
 */
#include "platform/time/GameClock.h"

#include <algorithm>
#include <cmath>

namespace eng {

void GameClock::beginFrame(double realDt) {
    if (!(realDt > 0)) realDt = 0;  // also catches NaN
    unscaledDelta_ = realDt;
    realTime_ += realDt;
    int64_t scaled = std::llround(std::min(realDt * timeScale_, 1e6) * kMicro);
    frameDeltaUs_ = std::min(scaled, kMaxDeltaUs);
    frameUs_ += frameDeltaUs_;
    ++frameCount_;
}

bool GameClock::nextFixedStep() {
    // With frameUs_ at 50000, two steps of 20000 fit and 10000 us carry over to later frames.
    if (fixedUs_ + kFixedStepUs > frameUs_) return false;
    fixedUs_ += kFixedStepUs;
    return true;
}

}  // namespace eng
