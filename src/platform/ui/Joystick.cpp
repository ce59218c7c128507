/*
 * Turns one pointer's offset from a centre into a stick vector of length up to about 1 with y up,
 * and a separately adjusted horizontal value. Pointer events reach setInput through moveTo, and
 * code reaches it through deflect; pointer_ records who holds the stick until release clears it.
 */
#include "platform/ui/Joystick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/NamedEnum.h"
#include "platform/ui/UiRect.h"

namespace eng {

void FieldTraits<JoystickMode>::read(const Json& j, JoystickMode& v, LoadContext&) {
    readNamedEnum(j, v, {"Fixed", "Floating"});
}

void Joystick::onCreate() {
    if (UiRect* bg = background.tryGet()) backgroundHome_ = bg->anchoredPosition;
}

float Joystick::radius() const {
    float r = 0;
    if (UiRect* bg = background.tryGet()) r = bg->canvasRect().w * 0.5f;
    else {
        const CanvasRect zone = canvasRectOf(gameObject());
        r = std::min(zone.w, zone.h) * 0.5f;
    }
    // Callers divide by this, so a zero or NaN size becomes 1.
    return r > 0 ? r : 1.0f;
}

void Joystick::onPointerDown(const PointerEvent& e) {
    if (held()) return;  // one finger steers; a second one on the zone is ignored
    pointer_ = e.pointerId;
    UiRect* bg = background.tryGet();
    if (mode == JoystickMode::Floating) {
        // Shifts the background so that its centre lands under the pointer; the press itself then
        // gives zero input.
        if (bg) bg->anchoredPosition += e.position - bg->canvasRect().center();
        centre_ = e.position;
    } else {
        centre_ = bg ? bg->canvasRect().center() : canvasRectOf(gameObject()).center();
    }
    moveTo(e.position);
}

void Joystick::onPointerDrag(const PointerEvent& e) {
    if (e.pointerId == pointer_) moveTo(e.position);
}

void Joystick::onPointerUp(const PointerEvent& e, bool) {
    if (e.pointerId == pointer_) release();
}

void Joystick::onPointerCancel(int pointerId) {
    if (pointerId == pointer_) release();
}

void Joystick::onDisable() { release(); }

void Joystick::moveTo(Vec2 p) {
    const Vec2 v = (p - centre_) / radius();  // canvas axes: y down
    setInput({v.x, -v.y}, 0.0f);
}

bool Joystick::deflect(int pointerId, Vec2 d) {
    if (held() && pointer_ != pointerId) return false;
    // The first deflect claims the stick just as a press does, so other pointers are ignored until
    // release.
    if (!held()) {
        pointer_ = pointerId;
        UiRect* bg = background.tryGet();
        centre_ = bg ? bg->canvasRect().center() : canvasRectOf(gameObject()).center();
    }
    // The slack leaves a unit vector alone when rounding puts its length slightly above 1.
    setInput(d, 4 * std::numeric_limits<float>::epsilon());
    return true;
}

void Joystick::setInput(Vec2 v, float slack) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) v = {0, 0};
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len > 1 + slack) v /= len;
    if (len < deadZone) v = {0, 0};
    input_ = v;
    horizontal_ = v.x;
    // With backZone 0.5, (0.3, -0.8) is pulled back and gives horizontal 0, while input_ keeps the
    // full vector. With pushFloor 0.4, (0.1, 0.9) is raised to a horizontal of 0.4.
    const bool pulledBack = backZone > 0 && -v.y > backZone && -v.y >= std::abs(v.x);
    if (pulledBack) horizontal_ = 0;
    else if (v != Vec2(0.0f) && std::abs(v.x) < pushFloor) horizontal_ = v.x < 0 ? -pushFloor : pushFloor;
    // Negates y again, because the handle is placed on canvas axes.
    if (UiRect* h = handle.tryGet()) h->anchoredPosition = Vec2(v.x, -v.y) * radius() * handleRange;
}

void Joystick::release() {
    pointer_ = kNone;
    input_ = {0, 0};
    horizontal_ = 0;
    if (UiRect* h = handle.tryGet()) h->anchoredPosition = {0, 0};
    if (mode == JoystickMode::Floating)
        if (UiRect* bg = background.tryGet()) bg->anchoredPosition = backgroundHome_;
}

}  // namespace eng
