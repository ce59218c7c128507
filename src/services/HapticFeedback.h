#pragma once
// The static haptics facade: callers name a feedback kind; a switch makes or drops the vibrator
// behind it. It lives for the whole run, across scene loads.
#include <memory>

#include "services/IVibrator.h"
#include "services/UIFeedbackType.h"

namespace game {

class HapticFeedback {
public:
    /// The active vibrator; empty means haptics are off (the state at program start).
    static std::unique_ptr<IVibrator> vibrator;

    /// On makes a vibrator when there is none; off drops it.
    static void SetVibrationOn(bool on);
    /// Makes the device vibrator unless one exists already.
    static void Generate();
    /// Passes the kind to the vibrator; does nothing while haptics are off.
    static void Vibrate(UIFeedbackType type);
};

}  // namespace game
