#pragma once
// The UI's per-engine state and its pointer routing: the screen size the canvases scale to, which
// element holds each pointer, and which input field has the focus. The Input subsystem feeds it
// events in order during the frame's input step; tests and the autopilot may call it directly.
//
// Pointer positions here are screen positions: pixels from the window's top-left, y down, in
// window coordinates (what SDL reports for the mouse), 720 x 1280 headless.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/ui/CanvasRect.h"
#include "platform/ui/PointerEvent.h"

namespace eng {

class Canvas;
class InputField;
class UiInteractive;

class UiSystem : public Subsystem {
public:
    explicit UiSystem(Engine& engine);

    /// Adds the UI subsystem to the engine unless it has one; returns it. Call at install time,
    /// never during a frame.
    static UiSystem& install(Engine& engine);

    /// The size (window coordinates) the canvases scale to; headless default 720 x 1280.
    void setScreenSize(Vec2 size);
    Vec2 screenSize() const { return screen_; }

    // Pointer input (screen positions). Each returns true when the UI took the event.
    /// A press: goes to the topmost element under the pointer; a focused input field elsewhere
    /// loses the focus first.
    bool pointerDown(int pointerId, Vec2 screen);
    /// A move: goes to the element that holds this pointer, if any.
    bool pointerMove(int pointerId, Vec2 screen);
    /// A release: goes to the element that holds this pointer, which lets it go.
    bool pointerUp(int pointerId, Vec2 screen);
    /// Holds a joystick for the pointer at an exact deflection (Joystick::deflect): the one the
    /// pointer holds, else the first active joystick (creation order) that no pointer holds.
    /// Returns false when there is none.
    bool deflectJoystick(int pointerId, Vec2 deflection);
    /// Takes the pointer away from the element that holds it (its onPointerCancel), if any.
    void cancelPointer(int pointerId);
    /// Typed text for the focused input field.
    void textInput(const std::string& utf8);
    /// Backspace for the focused field.
    void backspace();
    /// Return: the focused field loses the focus.
    void submit();

    /// The topmost element that takes pointer events at a screen position (an object with an
    /// Image or Text that is a raycast target, or with a Button, InputField or Joystick), or nullptr.
    GameObject* raycast(Vec2 screen) const;
    /// The interactive component that a press at a screen position goes to, or nullptr.
    UiInteractive* handlerAt(Vec2 screen) const;
    /// Active, enabled canvases, bottom first (sortOrder, then creation order).
    std::vector<Canvas*> canvases() const;
    /// Whether the pointer is held by a UI element.
    bool holds(int pointerId) const;
    /// The element that holds the pointer, or nullptr.
    UiInteractive* holder(int pointerId) const;
    /// The element's centre in screen coordinates (for the autopilot's presses).
    Vec2 screenCenter(const GameObject& element) const;

    InputField* focusedField() const;
    /// Input field use: moves the focus (nullptr clears it, calling the old field's onEndEdit).
    void setFocus(InputField* field);
    /// Clears the focus without calling anything (a field being disabled).
    void dropFocus();
    /// Set when SDL's video subsystem runs, so focus changes start and stop SDL text input.
    void setTextInputHook(void (*start)(), void (*stop)());

    void onComponentRemoved(Component& c) override;
    void onSceneLoaded(Engine&, const nlohmann::json&) override;

private:
    PointerEvent event(int pointerId, Vec2 screen, const Component& target) const;
    Engine& engine_;
    Vec2 screen_{720, 1280};
    std::map<int, Ref<UiInteractive>> captures_;
    Ref<InputField> focused_;
    void (*startText_)() = nullptr;
    void (*stopText_)() = nullptr;
    // Every canvas of the scene in creation order, as found at the engine's structure stamp
    // canvasStamp_ (the component list does not change without the stamp moving), among the
    // components created before creation index scannedTo_.
    mutable std::vector<Canvas*> allCanvases_;
    mutable uint64_t canvasStamp_ = 0;
    mutable uint64_t scannedTo_ = 0;
    mutable bool canvasesFound_ = false;
};

}  // namespace eng
