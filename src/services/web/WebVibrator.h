#pragma once
// The phone's vibrator as a browser page reaches it: the impact kinds vibrate for the phone
// plug-in's lengths (the page's call has no strength); the other kinds do nothing.
#include "services/IVibrator.h"

namespace game {

class WebVibrator : public IVibrator {
public:
    void Vibrate(UIFeedbackType type) override;
};

}  // namespace game
