/*
 * Keeps one shared vibrator whose presence is itself the on/off state, so there is no separate
 * flag to keep in step.
 */
#include "services/HapticFeedback.h"

#include "services/IAndroidVibrator.h"

namespace game {

std::unique_ptr<IVibrator> HapticFeedback::vibrator;

// Switching on twice keeps the existing vibrator.
void HapticFeedback::SetVibrationOn(bool on) {
    if (on) Generate();
    else vibrator.reset();
}

void HapticFeedback::Generate() {
    if (!vibrator) vibrator = std::make_unique<IAndroidVibrator>();
}

void HapticFeedback::Vibrate(UIFeedbackType type) {
    if (vibrator) vibrator->Vibrate(type);
}

}  // namespace game
