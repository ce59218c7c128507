#pragma once
// A button: pressing and releasing the pointer over it calls its onClick bindings in order.
// While pressed (or when not interactable) the Image on the same object is drawn tinted.
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/UiBinding.h"
#include "platform/ui/UiInteractive.h"

namespace eng {

class Button : public UiInteractive {
public:
    /// A button that is not interactable still blocks the pointer but never clicks.
    bool interactable = true;
    std::vector<UiBinding> onClick;
    /// Multiplies the Image colour while the button is held down.
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    /// Multiplies the Image colour while the button is not interactable.
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Calls the bindings now, as a click does (the autopilot and tests may use it directly).
    void click();
    bool pressed() const { return pressedBy_ != kNone; }
    /// The colour the Image on this object should be multiplied by now.
    Color tint() const;

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e, bool over) override;
    void onPointerCancel(int pointerId) override;
    void onDisable() override;

    static void reflect(TypeBuilder<Button>& t) {
        t.field("interactable", &Button::interactable)
            .field("onClick", &Button::onClick)
            .field("pressedColor", &Button::pressedColor)
            .field("disabledColor", &Button::disabledColor)
            .method("Click", &Button::click);
    }

private:
    static constexpr int kNone = -1000;
    int pressedBy_ = kNone;
};

}  // namespace eng
