#pragma once
// The browser's vibration call (a phone's browser vibrates; elsewhere the call does nothing).
namespace eng {

class WebVibration {
public:
    /// Vibrates for `milliseconds` (the page's call has no strength).
    static void vibrate(int milliseconds);
};

}  // namespace eng
