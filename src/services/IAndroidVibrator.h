#pragma once
// The phone's vibrator: impact kinds become a (milliseconds, strength) pair for the Java plug-in.
#include "services/IVibrator.h"

namespace game {

class IAndroidVibrator : public IVibrator {
public:
    /// Vibrates for the impact kinds; every other kind does nothing (no Java call at all).
    void Vibrate(UIFeedbackType type) override;
};

}  // namespace game
