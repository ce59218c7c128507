#include "services/IAndroidVibrator.h"

#include "services/AndroidVibrationPlugin.h"

namespace game {

void IAndroidVibrator::Vibrate(UIFeedbackType type) {
    // Milliseconds and strength (1 to 255) of each impact; the other kinds have no vibration.
    switch (type) {
        case UIFeedbackType::ImpactLight: AndroidVibrationPlugin::Vibrate(30, 160); break;
        case UIFeedbackType::ImpactMedium: AndroidVibrationPlugin::Vibrate(30, 210); break;
        case UIFeedbackType::ImpactHeavy: AndroidVibrationPlugin::Vibrate(50, 255); break;
        default: break;
    }
}

}  // namespace game
