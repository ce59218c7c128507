/*
 * Routes pointer, joystick and text input to interactive elements. A press is hit-tested by
 * raycast from the top canvas down, handlerOf climbs from the hit object to a handler, and
 * captures_ stores that handler under the pointer id. Moves, releases and cancels then go to the
 * stored handler wherever the pointer is. Text goes to the one field in focused_. Callbacks may
 * hide or destroy elements or change the focus, so references are read again through tryGet, and
 * an entry is erased before a callback that ends its hold.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiInteractive.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"

namespace eng {

namespace {

// Looks at this object only, not at its parents: an Image lying over a button is hit itself, and
// handlerOf then climbs from it to the button.
bool takesPointer(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* img = dynamic_cast<const Image*>(c.get()); img && img->raycastTarget) return true;
        if (auto* txt = dynamic_cast<const Text*>(c.get()); txt && txt->raycastTarget) return true;
        if (dynamic_cast<const UiInteractive*>(c.get())) return true;
    }
    return false;
}

/// The interactive component on the object or its nearest ancestor below the canvas.
UiInteractive* handlerOf(GameObject* o) {
    // The canvas object is searched too before the climb stops, so a handler on it is found. A
    // nested canvas also ends the climb.
    for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
        for (auto* h : t->gameObject().getComponents<UiInteractive>())
            if (h->isActiveAndEnabled()) return h;
        if (t->gameObject().getComponent<Canvas>()) break;
    }
    return nullptr;
}

// Stored handlers can be destroyed or disabled between events. The null test must come first, as
// the other two read the object.
bool live(const UiInteractive* h) { return h && !h->destroyed() && h->isActiveAndEnabled(); }

}  // namespace

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}

UiSystem& UiSystem::install(Engine& engine) {
    // A repeated install returns the existing subsystem, so its captures and focus are kept.
    if (auto* ui = engine.findSubsystem<UiSystem>()) return *ui;
    return engine.addSubsystem<UiSystem>(engine);
}

void UiSystem::setScreenSize(Vec2 size) {
    // A zero or negative side leaves the previous size in place.
    if (size.x > 0 && size.y > 0) screen_ = size;
}

std::vector<Canvas*> UiSystem::canvases() const {
    // The flag forces the first scan, even if the engine's stamp equals the initial 0.
    if (!canvasesFound_ || canvasStamp_ != engine_.structureStamp()) {
        // The component list is in creation order, so components added since the last look are
        // at its end; canvases that went have left the list through onComponentRemoved.
        const auto& all = engine_.components();
        // With scannedTo_ at 8 and creation indices 3, 7, 8 and 11, i stops at 2 and only the last
        // two components are cast.
        size_t i = all.size();
        while (i > 0 && all[i - 1]->creationIndex() >= scannedTo_) --i;
        for (; i < all.size(); ++i)
            if (auto* canvas = dynamic_cast<Canvas*>(all[i])) allCanvases_.push_back(canvas);
        // The mark does not move back: at 12, a list that now ends at index 7 leaves it at 12.
        if (!all.empty()) scannedTo_ = std::max(scannedTo_, all.back()->creationIndex() + 1);
        canvasStamp_ = engine_.structureStamp();
        canvasesFound_ = true;
    }
    std::vector<Canvas*> out;
    for (Canvas* canvas : allCanvases_) {
        // The cache also holds inactive and nested canvases, so both conditions are tested on
        // every call.
        if (canvas->destroyed() || !canvas->isActiveAndEnabled()) continue;
        // A canvas inside another canvas is an element of the outer one.
        const Transform* p = canvas->transform().parent();
        if (p && p->gameObject().getComponentInParent<Canvas>()) continue;
        out.push_back(canvas);
    }
    // Stability keeps creation order among equal sortOrder values; raycast then tries the later
    // canvas first.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

GameObject* UiSystem::raycast(Vec2 screen) const {
    const auto list = canvases();
    std::vector<UiNode> nodes;
    // Canvases and their nodes are both walked backwards, so the last match wins. Elements that
    // take no pointer let the search go on, down to lower canvases.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        nodes.clear();
        layoutCanvas(**it, nodes);
        const Vec2 p = (*it)->screenToCanvas(screen);
        for (auto n = nodes.rbegin(); n != nodes.rend(); ++n)
            if (n->rect.contains(p) && takesPointer(*n->object)) return n->object;
    }
    return nullptr;
}

UiInteractive* UiSystem::handlerAt(Vec2 screen) const { return handlerOf(raycast(screen)); }

PointerEvent UiSystem::event(int pointerId, Vec2 screen, const Component& target) const {
    const Canvas* canvas = target.gameObject().getComponentInParent<Canvas>();
    // Without a canvas above the target, the position stays in screen coordinates.
    return {pointerId, canvas ? canvas->screenToCanvas(screen) : screen};
}

bool UiSystem::pointerDown(int pointerId, Vec2 screen) {
    if (auto it = captures_.find(pointerId); it != captures_.end()) {
        // A press without a release (a lost event): end the old one first.
        Ref<UiInteractive> old = it->second;
        // Erased before the callback, so code running inside it already finds the pointer free.
        captures_.erase(it);
        if (UiInteractive* h = old.tryGet())
            engine_.dispatch(*h, "onPointerCancel", [&] { h->onPointerCancel(pointerId); });
    }
    GameObject* hit = raycast(screen);
    UiInteractive* handler = handlerOf(hit);
    // Pressing the focused field keeps its focus. A press anywhere else, empty space included,
    // ends editing before the new handler is told.
    if (InputField* f = focused_.tryGet(); f && f != handler) {
        setFocus(nullptr);
        // The focus callback may have hidden or destroyed what was hit.
        hit = raycast(screen);
        handler = handlerOf(hit);
    }
    if (live(handler)) {
        captures_[pointerId] = handler;
        const PointerEvent e = event(pointerId, screen, *handler);
        engine_.dispatch(*handler, "onPointerDown", [&] { handler->onPointerDown(e); });
    }
    // True for a plain raycast target without a handler as well. The pointer is only compared with
    // null, as the callback may have destroyed the object.
    return hit != nullptr;
}

bool UiSystem::pointerMove(int pointerId, Vec2 screen) {
    auto it = captures_.find(pointerId);
    if (it == captures_.end()) return false;
    UiInteractive* h = it->second.tryGet();
    // A handler disabled or destroyed during a drag loses the pointer here without a callback.
    if (!live(h)) {
        captures_.erase(it);
        return false;
    }
    const PointerEvent e = event(pointerId, screen, *h);
    engine_.dispatch(*h, "onPointerDrag", [&] { h->onPointerDrag(e); });
    return true;
}

bool UiSystem::pointerUp(int pointerId, Vec2 screen) {
    auto it = captures_.find(pointerId);
    // An unheld pointer still reports whether it is over the UI.
    if (it == captures_.end()) return raycast(screen) != nullptr;
    Ref<UiInteractive> held = it->second;
    captures_.erase(it);
    UiInteractive* h = held.tryGet();
    if (!live(h)) return false;
    // Worked out before onPointerUp can change the layout. It is false when the pointer has slid
    // off or another element now covers the handler.
    const bool over = handlerAt(screen) == h;
    const PointerEvent e = event(pointerId, screen, *h);
    engine_.dispatch(*h, "onPointerUp", [&] { h->onPointerUp(e, over); });
    return true;
}

bool UiSystem::holds(int pointerId) const {
    auto it = captures_.find(pointerId);
    return it != captures_.end() && it->second.alive();
}

UiInteractive* UiSystem::holder(int pointerId) const {
    auto it = captures_.find(pointerId);
    return it == captures_.end() ? nullptr : it->second.tryGet();
}

bool UiSystem::deflectJoystick(int pointerId, Vec2 deflection) {
    // The cast gives null both for a free pointer and for one held by another kind of element;
    // either way the search below runs.
    auto* joy = dynamic_cast<Joystick*>(holder(pointerId));
    if (!live(joy)) {
        joy = nullptr;
        for (Component* c : engine_.components()) {
            auto* j = dynamic_cast<Joystick*>(c);
            if (live(j) && !j->held()) {
                joy = j;
                break;
            }
        }
        if (!joy) return false;
        // Stored like a pressed element, so pointerUp and cancelPointer can end this hold too.
        captures_[pointerId] = joy;
    }
    bool took = false;
    engine_.dispatch(*joy, "deflect", [&] { took = joy->deflect(pointerId, deflection); });
    return took;
}

void UiSystem::cancelPointer(int pointerId) {
    auto it = captures_.find(pointerId);
    if (it == captures_.end()) return;
    Ref<UiInteractive> held = it->second;
    captures_.erase(it);
    if (UiInteractive* h = held.tryGet(); live(h))
        engine_.dispatch(*h, "onPointerCancel", [&] { h->onPointerCancel(pointerId); });
}

Vec2 UiSystem::screenCenter(const GameObject& element) const {
    const Vec2 c = canvasRectOf(element).center();
    const Canvas* canvas = element.getComponentInParent<Canvas>();
    return canvas ? canvas->canvasToScreen(c) : c;
}

void UiSystem::textInput(const std::string& utf8) {
    if (InputField* f = focused_.tryGet()) engine_.dispatch(*f, "textInput", [&] { f->type(utf8); });
}

void UiSystem::backspace() {
    if (InputField* f = focused_.tryGet()) engine_.dispatch(*f, "textInput", [&] { f->backspace(); });
}

void UiSystem::submit() {
    // Goes through setFocus rather than dropFocus so that onEndEdit is called.
    if (focused_.tryGet()) setFocus(nullptr);
}

InputField* UiSystem::focusedField() const { return focused_.tryGet(); }

void UiSystem::setFocus(InputField* field) {
    InputField* old = focused_.tryGet();
    if (old == field) return;
    // Set before onEndEdit runs, so a callback that reads or moves the focus works on the new
    // state.
    focused_ = field;
    if (old) {
        old->setFocusedFlag(false);
        invokeAll(*old, "onEndEdit", old->onEndEdit, old->text);
    }
    // onEndEdit may have moved the focus, so it is checked again before the flag is set. Moving
    // between fields calls the start hook without a stop; the stop hook runs only when no field is
    // left focused.
    if (field && focused_.tryGet() == field) {
        field->setFocusedFlag(true);
        if (startText_) startText_();
    } else if (!focused_.tryGet() && stopText_) {
        stopText_();
    }
}

void UiSystem::dropFocus() {
    focused_ = nullptr;
    // The old field's flag and onEndEdit are left alone, but the stop hook still runs.
    if (stopText_) stopText_();
}

void UiSystem::setTextInputHook(void (*start)(), void (*stop)()) {
    startText_ = start;
    stopText_ = stop;
}

void UiSystem::onComponentRemoved(Component& c) {
    // canvases() scans only for additions and reads every cached pointer, so a removed canvas must
    // leave the list at once.
    std::erase_if(allCanvases_, [&](const Canvas* canvas) { return canvas == &c; });
    // The walk goes on after a match because one element may hold several pointers.
    for (auto it = captures_.begin(); it != captures_.end();)
        it = it->second.raw() == &c ? captures_.erase(it) : std::next(it);
    if (focused_.raw() == &c) focused_ = nullptr;
}

void UiSystem::onSceneLoaded(Engine&, const nlohmann::json&) {
    // Holds end without onPointerCancel, and the focus without onEndEdit.
    captures_.clear();
    focused_ = nullptr;
}

}  // namespace eng
