#pragma once
// A pointer (mouse or finger) event as UI elements receive it.
#include "platform/core/Math.h"

namespace eng {

struct PointerEvent {
    /// The mouse is kMousePointer; fingers are 0, 1, 2... (the Input touch ids).
    int pointerId = 0;
    /// Position in canvas pixels (y down).
    Vec2 position{0, 0};
    static constexpr int kMousePointer = -1;
    /// The pointer of scripted joystick deflections (Input::injectStick).
    static constexpr int kScriptPointer = -2;
};

}  // namespace eng
