#pragma once
// An on-screen joystick. Its own rect is the touch zone; a press inside it takes the pointer and
// every drag of that pointer, even outside the zone, moves the stick until it is released.
//
// The stick's centre is the background's centre (Fixed), or the press point (Floating: the
// background jumps there and returns to its place on release). Its radius is half the
// background's width (the zone's smaller half-size without a background). The input vector is
// (pointer - centre) / radius, clamped to the unit circle; below deadZone it is 0.
// Horizontal() is its x (right positive), Vertical() its upward component (up positive), both in
// [-1, 1] and 0 when released. The handle (anchored at the background's centre) is moved to
// input * radius * handleRange. Scripts may instead hold the stick at an exact deflection (deflect).
// With pushFloor above 0, a stick pushed beyond the dead zone never reports a horizontal axis of
// exactly 0: a push straight up or down reads as pushFloor to the right, so a game that reads only
// the horizontal axis still sees that the stick is held. With backZone above 0, a stick pulled back
// (down, towards the player) beyond backZone and more back than sideways reads a horizontal axis of
// exactly 0, as a released stick does: such a game sees the pull as "stop". A smaller pull back, as
// a thumb resting a little low makes, still counts as held.
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/UiInteractive.h"
#include "platform/ui/UiRect.h"

namespace eng {

class UiRect;

enum class JoystickMode { Fixed = 0, Floating = 1 };

/// Reads from content as 0/1 or "Fixed"/"Floating".
template <>
struct FieldTraits<JoystickMode> {
    static void read(const Json& j, JoystickMode& v, LoadContext& ctx);
    static void copy(const JoystickMode& s, JoystickMode& d, const CopyContext&) { d = s; }
};

class Joystick : public UiInteractive {
public:
    JoystickMode mode = JoystickMode::Fixed;
    /// How far the handle travels, in radii.
    float handleRange = 1;
    /// Input magnitudes below this count as 0.
    float deadZone = 0;
    /// Least |Horizontal()| while the stick is pushed beyond the dead zone (0: none).
    float pushFloor = 0;
    /// A pull back beyond this (and within 45 degrees of straight back) reads 0 horizontally (0: none).
    float backZone = 0;
    /// The ring; optional.
    Ref<UiRect> background;
    /// The knob, a child of the background anchored at its centre; optional.
    Ref<UiRect> handle;

    /// Horizontal axis in [-1, 1], right positive; 0 when released.
    float Horizontal() const { return horizontal_; }
    /// Vertical axis in [-1, 1], up positive; 0 when released.
    float Vertical() const { return input_.y; }
    /// The deflection itself (x right, y up), without the push floor.
    Vec2 Direction() const { return input_; }
    /// Whether a pointer holds the stick.
    bool held() const { return pointer_ != kNone; }
    /// The pointer that holds the stick, if held.
    int holder() const { return pointer_; }
    /// Takes the stick for `pointerId` (unless another pointer holds it) and sets the input to
    /// `d` (x right, y up): clamped to the unit circle (a length within float rounding of 1 is
    /// kept, so a recorded Direction() replays exactly), 0 below deadZone. Returns false when
    /// another pointer holds the stick.
    bool deflect(int pointerId, Vec2 d);

    void onCreate() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e, bool over) override;
    void onPointerCancel(int pointerId) override;
    void onDisable() override;

    static void reflect(TypeBuilder<Joystick>& t) {
        t.field("mode", &Joystick::mode)
            .field("handleRange", &Joystick::handleRange)
            .field("deadZone", &Joystick::deadZone)
            .field("pushFloor", &Joystick::pushFloor)
            .field("backZone", &Joystick::backZone)
            .field("background", &Joystick::background)
            .field("handle", &Joystick::handle);
    }

private:
    static constexpr int kNone = -1000;
    void release();
    void moveTo(Vec2 canvasPos);
    /// Sets the input from an offset in radii (y up), clamped with `slack` beyond the unit circle.
    void setInput(Vec2 up, float slack);
    float radius() const;
    Vec2 centre_{0, 0};
    Vec2 input_{0, 0};
    float horizontal_ = 0;
    Vec2 backgroundHome_{0, 0};
    int pointer_ = kNone;
};

}  // namespace eng
