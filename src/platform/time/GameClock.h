#pragma once
// The game clock: scaled time kept as integer microseconds so that waits add up exactly.
#include <cstdint>

namespace eng {

class GameClock {
public:
    static constexpr int64_t kMicro = 1000000;

    /// Game-clock seconds since start (the fixed clock inside a physics tick).
    double time() const { return static_cast<double>(nowUs()) / kMicro; }
    int64_t nowUs() const { return inFixed_ ? fixedUs_ : frameUs_; }
    /// Scaled length of this frame (the fixed step inside a physics tick).
    double deltaTime() const { return static_cast<double>(inFixed_ ? kFixedStepUs : frameDeltaUs_) / kMicro; }
    /// Unscaled length of this frame in seconds.
    double unscaledDeltaTime() const { return unscaledDelta_; }
    /// Unscaled seconds since start.
    double realTime() const { return realTime_; }

    float timeScale() const { return timeScale_; }
    /// Negative values and NaN are taken as 0 (a NaN would otherwise turn the clock back).
    void setTimeScale(float s) { timeScale_ = s > 0 ? s : 0; }

    /// The physics step length.
    double fixedStep() const { return static_cast<double>(kFixedStepUs) / kMicro; }

    int64_t frameCount() const { return frameCount_; }

    /// Engine use: begins a frame of real length dt (seconds).
    void beginFrame(double realDt);
    /// Engine use: true while another fixed step fits; advances the fixed clock.
    bool nextFixedStep();
    void setInFixed(bool v) { inFixed_ = v; }

private:
    static constexpr int64_t kFixedStepUs = 20000;
    /// Largest scaled frame time one frame may advance by, so that a stall cannot spiral.
    static constexpr int64_t kMaxDeltaUs = 100000;
    int64_t frameUs_ = 0;
    int64_t fixedUs_ = 0;
    int64_t frameDeltaUs_ = 0;
    double unscaledDelta_ = 0;
    double realTime_ = 0;
    float timeScale_ = 1.0f;
    int64_t frameCount_ = 0;
    bool inFixed_ = false;
};

}  // namespace eng
