#pragma once
// Pointer, touch, keyboard and application-focus input, as of the current frame. In the frame's
// input step (first in the frame) the Input subsystem takes the queued events in order: SDL's
// events when SDL's video subsystem runs, plus every event injected since the last frame. Pointer
// and touch events go to the UI first (buttons, input field, joystick); text input and Backspace /
// Return go to the focused input field.
//
// Positions are screen positions: pixels from the window's top-left corner, y down, in window
// coordinates (720 x 1280 headless). Touch ids are small integers (0 for the first finger down,
// the lowest free id for the next). The mouse and the first finger are the primary pointer.
//
// Pausing: the application going to the background (Android) or the window losing the focus
// (desktop) calls Engine::setPaused(true), so the game clock stops; coming back resumes it.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Subsystem.h"

namespace eng {

class UiSystem;

/// Keys by their character: letters are 'a'..'z' (so Key('s') is the S key), digits '0'..'9'.
enum class Key : int32_t {
    Unknown = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = ' ',
    // clang-format off
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Left = 0x1000, Right, Up, Down
    // clang-format on
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;
    Vec2 position{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

/// One event as the input step processed it, for recorders.
struct InputEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        Key,
        Text,
        Stick,
        StickRelease,
        Focus,
        AppPause,
        Resize,
        Quit
    };
    Kind kind = Kind::Quit;
    /// Pointer events: PointerEvent::kMousePointer or a touch id; Stick: PointerEvent::kScriptPointer.
    int pointer = 0;
    /// Pointer events: the screen position; Stick: the deflection asked for; Resize: the size.
    Vec2 position{0, 0};
    Key key = Key::Unknown;
    /// Key: it went down; Focus: gained; AppPause: to the background.
    bool on = false;
    /// Text: the typed text.
    std::string text;
};

class Input : public Subsystem {
public:
    /// headless: never touch SDL, even when its video subsystem runs.
    Input(Engine& engine, UiSystem& ui, bool headless);
    ~Input() override;

    // State of this frame.
    /// The primary pointer button went down in this frame.
    bool pointerPressed() const { return pointerPressed_; }
    /// The primary pointer button went up in this frame.
    bool pointerReleased() const { return pointerReleased_; }
    /// The primary pointer button is down.
    bool pointerHeld() const { return pointerHeld_; }
    /// Last known primary pointer position.
    Vec2 pointerPosition() const { return pointer_; }
    /// Fingers down in this frame, and those lifted in this frame (phase Ended or Canceled).
    const std::vector<Touch>& touches() const { return touches_; }
    /// The key went down in this frame.
    bool keyPressed(Key k) const { return pressed_.count(k) != 0; }
    /// The key is down.
    bool keyHeld(Key k) const { return held_.count(k) != 0; }
    /// Text typed in this frame (UTF-8).
    const std::string& typedText() const { return typed_; }

    // Synthetic events, for the autopilot and tests: processed, in order, in the next input step.
    void injectPointerDown(Vec2 screen);
    void injectPointerMove(Vec2 screen);
    void injectPointerUp(Vec2 screen);
    /// Down, then up, at one position (in the same frame).
    void injectClick(Vec2 screen);
    /// A finger event; Began starts finger `id`, Moved moves it, Ended/Canceled lifts it.
    void injectTouch(int id, TouchPhase phase, Vec2 screen);
    void injectKeyDown(Key k);
    void injectKeyUp(Key k);
    void injectText(const std::string& utf8);
    /// Window focus gained (true) or lost (false); losing it pauses the game.
    void injectFocus(bool gained);
    /// The application goes to the background (true) or comes back (false).
    void injectAppPause(bool background);
    /// The window was resized (window coordinates).
    void injectResize(Vec2 size);
    /// Holds the on-screen joystick at an exact deflection (x right, y up; UiSystem::deflectJoystick).
    void injectStick(Vec2 deflection);
    /// Lets go of the joystick that injectStick holds.
    void injectStickRelease();

    /// Called after every event the input step processed, with the frame it was processed in
    /// (the game clock's frame count: 0 for the first frame); an empty function removes it.
    void setObserver(std::function<void(const InputEvent&, int64_t frame)> observer) {
        observer_ = std::move(observer);
    }

    /// Whether losing the window focus pauses the game (desktop); default true. Headless runs
    /// ignore SDL's focus events (their window is not a person's) but honour injected ones.
    void setPauseOnFocusLoss(bool on) { pauseOnFocusLoss_ = on; }

    void onInput(Engine& engine) override;

private:
    struct PointerEv {
        enum Kind { Down, Move, Up } kind;
        Vec2 pos;
    };
    struct TouchEv {
        int id;
        TouchPhase phase;
        Vec2 pos;
    };
    struct KeyEv {
        Key key;
        bool down;
    };
    struct TextEv {
        std::string text;
    };
    struct FocusEv {
        bool gained;
        bool fromSdl;
    };
    struct PauseEv {
        bool background;
    };
    struct ResizeEv {
        Vec2 size;
    };
    struct QuitEv {};
    struct StickEv {
        bool hold;
        Vec2 deflection;
    };
    using Event = std::variant<PointerEv, TouchEv, KeyEv, TextEv, FocusEv, PauseEv, ResizeEv, QuitEv, StickEv>;

    void pollSdl();
    void beginFrame();
    void process(const Event& e);
    void notify(const Event& e);
    void onPointer(const PointerEv& e);
    void onTouch(const TouchEv& e);
    void onKey(const KeyEv& e);
    void primaryDown();
    void primaryUp(Vec2 pos);

    Engine& engine_;
    UiSystem& ui_;
    bool headless_;
    bool sdlText_ = false;
    std::deque<Event> queue_;
    bool pointerPressed_ = false;
    bool pointerReleased_ = false;
    bool pointerHeld_ = false;
    Vec2 pointer_{0, 0};
    std::vector<Touch> touches_;
    std::unordered_map<int64_t, int> fingerIds_;  // SDL finger id -> touch id
    int primaryTouch_ = -1;
    std::unordered_set<Key> pressed_;
    std::unordered_set<Key> held_;
    std::string typed_;
    bool pauseOnFocusLoss_ = true;
    bool focusPaused_ = false;
    bool appPaused_ = false;
    std::function<void(const InputEvent&, int64_t)> observer_;
};

}  // namespace eng
