/*
 * Turns impact kinds into durations for the page's vibration call.
 */
#include "services/web/WebVibrator.h"

#include "platform/web/WebVibration.h"

namespace game {

void WebVibrator::Vibrate(UIFeedbackType type) {
    switch (type) {
        // On the phone these two differ only in strength.
        case UIFeedbackType::ImpactLight:
        case UIFeedbackType::ImpactMedium: eng::WebVibration::vibrate(30); break;
        case UIFeedbackType::ImpactHeavy: eng::WebVibration::vibrate(50); break;
        default: break;
    }
}

}  // namespace game
