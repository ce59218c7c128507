/*
 * Keeps one optional vibrator whose presence is itself the on/off state.
 */
#include "services/HapticFeedback.h"

#include "services/DeviceVibrator.h"

namespace game {

std::unique_ptr<IVibrator> HapticFeedback::vibrator;

void HapticFeedback::SetVibrationOn(bool on) {
    if (on) Generate();
    else vibrator.reset();
}

void HapticFeedback::Generate() {
    // Switching on again keeps the vibrator already there.
    if (!vibrator) vibrator = makeDeviceVibrator();
}

void HapticFeedback::Vibrate(UIFeedbackType type) {
    if (vibrator) vibrator->Vibrate(type);
}

}  // namespace game
