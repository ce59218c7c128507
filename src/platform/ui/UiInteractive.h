#pragma once
// Base of UI components that take pointer events (Button, InputField, Joystick). The UI gives a
// pointer press to the nearest interactive component on or above the topmost element under the
// pointer; that component then keeps the pointer (drags and the release) until it is released,
// even when the pointer leaves it.
#include "platform/core/Component.h"
#include "platform/ui/PointerEvent.h"

namespace eng {

class UiInteractive : public Component {
public:
    /// A pointer went down on this element.
    virtual void onPointerDown(const PointerEvent&) {}
    /// The pointer that went down here moved (anywhere on the screen).
    virtual void onPointerDrag(const PointerEvent&) {}
    /// That pointer was released; `over` tells whether it was released over this element.
    virtual void onPointerUp(const PointerEvent&, bool /*over*/) {}
    /// The press was taken away (the element was disabled or a capture was reset).
    virtual void onPointerCancel(int /*pointerId*/) {}
};

}  // namespace eng
