#include "services/IAndroidVibrator.h"

namespace game {

void IAndroidVibrator::Vibrate(UIFeedbackType) {
    // The Java bridge joins here next; until then a vibration is silently dropped.
}

}  // namespace game
