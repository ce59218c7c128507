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
    double deltaTime() const { return static_cast<double>(inFixed_ ? fixedStepUs_ : frameDeltaUs_) / kMicro; }
    /// Unscaled length of this frame in seconds.
    double unscaledDeltaTime() const { return unscaledDelta_; }
    /// Unscaled seconds since start.
    double realTime() const { return realTime_; }

    float timeScale() const { return timeScale_; }
    /// Negative values and NaN are taken as 0 (a NaN would otherwise turn the clock back).
    void setTimeScale(float s) { timeScale_ = s > 0 ? s : 0; }

    double fixedStep() const { return static_cast<double>(fixedStepUs_) / kMicro; }
    int64_t fixedStepUs() const { return fixedStepUs_; }
    /// The physics step length; at least 1 ms.
    void setFixedStep(double seconds);
    /// Largest scaled frame time one frame may advance by (default 0.1 s).
    void setMaxDelta(double seconds);
    double maxDelta() const { return static_cast<double>(maxDeltaUs_) / kMicro; }

    int64_t frameCount() const { return frameCount_; }
    bool inPhysicsTick() const { return inFixed_; }

    /// Engine use: begins a frame of real length dt (seconds).
    void beginFrame(double realDt);
    /// Engine use: true while another fixed step fits; advances the fixed clock.
    bool nextFixedStep();
    void setInFixed(bool v) { inFixed_ = v; }
    /// Engine use: starts all clocks again at 0 (a fresh engine).
    void reset();

private:
    int64_t frameUs_ = 0;
    int64_t fixedUs_ = 0;
    int64_t frameDeltaUs_ = 0;
    int64_t fixedStepUs_ = 20000;
    int64_t maxDeltaUs_ = 100000;
    double unscaledDelta_ = 0;
    double realTime_ = 0;
    float timeScale_ = 1.0f;
    int64_t frameCount_ = 0;
    bool inFixed_ = false;
};

}  // namespace eng
