#pragma once
// Something that turns a feedback kind into a device vibration.
#include "services/UIFeedbackType.h"

namespace game {

class IVibrator {
public:
    virtual ~IVibrator() = default;
    /// Gives the feedback of this kind (or none, for kinds the device does not express).
    virtual void Vibrate(UIFeedbackType type) = 0;
};

}  // namespace game
