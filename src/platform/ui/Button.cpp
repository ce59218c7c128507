/*
 * Ties each press to one pointer: a click needs that same pointer released over the button while
 * it is interactable.
 */
#include "platform/ui/Button.h"

namespace eng {

void Button::click() { invokeAll(*this, "onClick", onClick); }

Color Button::tint() const {
    if (!interactable) return disabledColor;
    if (pressed()) return pressedColor;
    return {1, 1, 1, 1};
}

void Button::onPointerDown(const PointerEvent& e) {
    if (interactable && !pressed()) pressedBy_ = e.pointerId;
}

void Button::onPointerUp(const PointerEvent& e, bool over) {
    if (pressedBy_ != e.pointerId) return;
    // Cleared before click(), so the bindings already see the button as released.
    pressedBy_ = kNone;
    if (over && interactable) click();
}

void Button::onPointerCancel(int pointerId) {
    if (pressedBy_ == pointerId) pressedBy_ = kNone;
}

void Button::onDisable() { pressedBy_ = kNone; }

}  // namespace eng
