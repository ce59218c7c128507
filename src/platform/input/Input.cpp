/*
 * Gathers input from SDL, from the page's keyboard in a browser build and from the inject calls
 * into one queue, and plays it back once per frame. onInput clears the last frame's one-frame
 * state, polls SDL, then takes the queue as a batch; process passes each event to the UI, the
 * engine and the state that game code reads, and notify reports it to the observer if there is
 * one. Mouse and touch share one primary pointer, while the touch list keeps the fingers apart.
 * Injected and real events take the same path, so scripted input behaves like a person's.
 */
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#endif

#include "platform/core/Engine.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/UiSystem.h"

namespace eng {

namespace {

// Letters and digits are cast straight across, which needs Key to give them the same values as
// SDL's key codes. Both Enter keys become Return, and Android's back button counts as Escape.
// Other keys give Unknown, which onKey ignores.
Key keyOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(k);
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(k);
    switch (k) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        default: return Key::Unknown;
    }
}

#ifdef __EMSCRIPTEN__
// A phone's keyboard opens only for a focused element of the page, and sends no keys that SDL
// turns into text: the UI's text field focuses a hidden text input of the page instead. What is
// typed there (the input's value as it changes, so that a keyboard's word completion counts too)
// comes back in the input step as text, Backspace and Return; SDL hears none of its keys.
EM_JS(void, pageKeyboard, (int open), {
    var k = Module.pageKeyboard;
    if (!k) {
        // Built on the first call and kept on Module, so later calls reuse the same field and
        // listeners.
        var field = document.createElement("input");
        k = Module.pageKeyboard = {field : field, typed : [], open : false, value : ""};
        field.type = "text";
        field.autocomplete = "off";
        field.spellcheck = false;
        field.setAttribute("autocorrect", "off");
        field.setAttribute("autocapitalize", "words");
        field.setAttribute("enterkeyhint", "done");
        // The field is transparent rather than hidden with display:none, since an element that is
        // not rendered cannot take focus. Mobile Safari zooms the page when a field with text
        // below 16px gets focus.
        field.style.cssText =
            "position:fixed;left:0;bottom:0;width:1px;height:1px;opacity:0;border:0;padding:0;font-size:16px";
        document.body.appendChild(field);
        field.addEventListener(
            "input", function() {
                // Turns a change of the whole value into keystrokes: a Backspace for each old
                // character after the common start, then the new rest. "helo" becoming "hello"
                // shares "hel", so it gives one Backspace and then "lo". Array.from splits by code
                // point, so an emoji made of a surrogate pair takes one Backspace, not two.
                var before = Array.from(k.value), after = Array.from(field.value), same = 0;
                while (same < before.length && same < after.length && before[same] == after[same]) same++;
                for (var i = same; i < before.length; i++) k.typed.push(String.fromCharCode(8));
                if (after.length > same) k.typed.push(after.slice(same).join(""));
                k.value = field.value;
            });
        [ "keydown", "keypress", "keyup" ].forEach(function(type) {
            field.addEventListener(
                type, function(e) {
                    // Keeps the event from listeners further up the page, so the same key is not
                    // handled a second time there.
                    e.stopPropagation();
                    if (type != "keydown") return;
                    // Enter does not change a single-line field's value, and Backspace in an empty
                    // field changes nothing either, so neither would reach the input listener. The
                    // test for an empty value keeps a Backspace that does delete something from
                    // counting twice.
                    if (e.key == "Enter") k.typed.push(String.fromCharCode(13));
                    else if (e.key == "Backspace" && field.value == "") k.typed.push(String.fromCharCode(8));
                });
        });
        // A browser that opens the keyboard only inside a tap: the next tap on the game does it.
        Module.canvas.addEventListener(
            "touchend", function() {
                if (k.open && document.activeElement != field) field.focus();
            });
    }
    k.open = !!open;
    k.field.value = k.value = "";
    if (open) k.field.focus();
    else k.field.blur();
});

// What the page's keyboard typed since the last call ("\b" Backspace, "\r" Return), one
// malloc'd string per event, or null when nothing is left.
EM_JS(char*, pageTyped, (), {
    var k = Module.pageKeyboard;
    if (!k || k.typed.length == 0) return 0;
    var s = k.typed.shift();
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

void startTextInput() { pageKeyboard(1); }
void stopTextInput() { pageKeyboard(0); }
#else
void startTextInput() { SDL_StartTextInput(); }
void stopTextInput() { SDL_StopTextInput(); }
#endif

}  // namespace

Input::Input(Engine& engine, UiSystem& ui, bool headless) : engine_(engine), ui_(ui), headless_(headless) {}

Input::~Input() = default;

void Input::injectPointerDown(Vec2 screen) { queue_.push_back(PointerEv{PointerEv::Down, screen}); }
void Input::injectPointerMove(Vec2 screen) { queue_.push_back(PointerEv{PointerEv::Move, screen}); }
void Input::injectPointerUp(Vec2 screen) { queue_.push_back(PointerEv{PointerEv::Up, screen}); }
// Both events run in the same frame, so that frame sees the pointer as pressed and released but no
// longer held.
void Input::injectClick(Vec2 screen) {
    injectPointerDown(screen);
    injectPointerUp(screen);
}
void Input::injectTouch(int id, TouchPhase phase, Vec2 screen) { queue_.push_back(TouchEv{id, phase, screen}); }
void Input::injectKeyDown(Key k) { queue_.push_back(KeyEv{k, true}); }
void Input::injectKeyUp(Key k) { queue_.push_back(KeyEv{k, false}); }
void Input::injectText(const std::string& utf8) { queue_.push_back(TextEv{utf8}); }
// Marked as not from SDL, so it can pause a headless run too, which a real focus event cannot.
void Input::injectFocus(bool gained) { queue_.push_back(FocusEv{gained, false}); }
void Input::injectAppPause(bool background) { queue_.push_back(PauseEv{background}); }
void Input::injectResize(Vec2 size) { queue_.push_back(ResizeEv{size}); }
void Input::injectStick(Vec2 deflection) { queue_.push_back(StickEv{true, deflection}); }
void Input::injectStickRelease() { queue_.push_back(StickEv{false, {0, 0}}); }

void Input::onInput(Engine&) {
    beginFrame();
    // Polled events join the queue behind those injected since the last frame, and both run in
    // this batch.
    if (SDL_WasInit(SDL_INIT_VIDEO)) pollSdl();
    // Events that handlers inject while this batch runs wait for the next frame.
    std::deque<Event> batch;
    batch.swap(queue_);
    for (const Event& e : batch) {
        process(e);
        // The observer hears of an event after it took effect, and also of events that process
        // ignored, such as an unknown key.
        if (observer_) notify(e);
    }
}

// Clears what lasts a single frame: the press and release flags, the newly pressed keys and the
// typed text. Held keys and the held pointer stay until their release arrives.
void Input::beginFrame() {
    pointerPressed_ = false;
    pointerReleased_ = false;
    pressed_.clear();
    typed_.clear();
    // Lifted touches go before the rest are reset. In the other order they would turn Stationary
    // and never leave the list.
    std::erase_if(touches_,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : touches_) t.phase = TouchPhase::Stationary;
}

void Input::pollSdl() {
    // Done on the first poll with video running, so a run without SDL video never installs the
    // hook.
    if (!sdlText_) {
        ui_.setTextInputHook(&startTextInput, &stopTextInput);
        sdlText_ = true;
    }
    if (SDL_Window* w = SDL_GL_GetCurrentWindow()) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        // Compares with the window on each poll, so the UI gets the right size even without a
        // resize event. A size of zero is skipped.
        if (ww > 0 && wh > 0 && (ui_.screenSize().x != ww || ui_.screenSize().y != wh))
            ui_.setScreenSize({static_cast<float>(ww), static_cast<float>(wh)});
    }
    const Vec2 screen = ui_.screenSize();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: queue_.push_back(QuitEv{}); break;
            case SDL_APP_WILLENTERBACKGROUND: queue_.push_back(PauseEv{true}); break;
            case SDL_APP_DIDENTERFOREGROUND: queue_.push_back(PauseEv{false}); break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) queue_.push_back(FocusEv{true, true});
                else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) queue_.push_back(FocusEv{false, true});
                else if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    queue_.push_back(
                        ResizeEv{{static_cast<float>(ev.window.data1), static_cast<float>(ev.window.data2)}});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Fingers arrive as finger events; SDL's mouse copies of them are skipped.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                queue_.push_back(PointerEv{ev.type == SDL_MOUSEBUTTONDOWN ? PointerEv::Down : PointerEv::Up,
                                           {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)}});
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                queue_.push_back(
                    PointerEv{PointerEv::Move, {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)}});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Touchpads report fingers too; only touch screens steer the UI.
                if (SDL_GetTouchDeviceType(ev.tfinger.touchId) != SDL_TOUCH_DEVICE_DIRECT) break;
                // SDL gives finger positions as fractions of the window, so 0.5 on a screen 800
                // wide becomes 400.
                const Vec2 pos{ev.tfinger.x * screen.x, ev.tfinger.y * screen.y};
                const int64_t finger = static_cast<int64_t>(ev.tfinger.fingerId);
                if (ev.type == SDL_FINGERDOWN) {
                    // Takes the lowest id no finger is using, as SDL's own finger ids can be any
                    // number. With fingers 0 and 1 down, lifting 0 lets the next finger be 0 while
                    // the other stays 1.
                    int id = 0;
                    while (std::any_of(fingerIds_.begin(), fingerIds_.end(),
                                       [&](const auto& p) { return p.second == id; }))
                        ++id;
                    fingerIds_[finger] = id;
                    queue_.push_back(TouchEv{id, TouchPhase::Began, pos});
                } else if (auto it = fingerIds_.find(finger); it != fingerIds_.end()) {
                    const bool up = ev.type == SDL_FINGERUP;
                    queue_.push_back(TouchEv{it->second, up ? TouchPhase::Ended : TouchPhase::Moved, pos});
                    // Frees the id for the next finger. Later motion of this finger finds no entry
                    // and is dropped.
                    if (up) fingerIds_.erase(it);
                }
                break;
            }
            case SDL_KEYDOWN:
                // Key repeats are dropped, so holding a key queues one press. Repeated characters
                // still come in as SDL_TEXTINPUT.
                if (!ev.key.repeat) queue_.push_back(KeyEv{keyOf(ev.key.keysym.sym), true});
                break;
            case SDL_KEYUP: queue_.push_back(KeyEv{keyOf(ev.key.keysym.sym), false}); break;
            case SDL_TEXTINPUT: queue_.push_back(TextEv{ev.text.text}); break;
            default: break;
        }
    }
#ifdef __EMSCRIPTEN__
    while (char* typed = pageTyped()) {
        // The string was malloc'd on the page's side, so it is released with free, even if
        // queueing the event throws.
        const std::unique_ptr<char, decltype(&std::free)> owned(typed, &std::free);
        const std::string s(typed);
        if (s == "\b" || s == "\r") {
            const Key key = s == "\b" ? Key::Backspace : Key::Return;
            // Down and up go together, as the page reports no release. The key counts as pressed
            // for this frame and is not left held.
            queue_.push_back(KeyEv{key, true});
            queue_.push_back(KeyEv{key, false});
        } else {
            queue_.push_back(TextEv{s});
        }
    }
#endif
}

void Input::process(const Event& e) {
    std::visit(
        [this](const auto& ev) {
            using T = std::decay_t<decltype(ev)>;
            if constexpr (std::is_same_v<T, PointerEv>) {
                onPointer(ev);
            } else if constexpr (std::is_same_v<T, TouchEv>) {
                onTouch(ev);
            } else if constexpr (std::is_same_v<T, KeyEv>) {
                onKey(ev);
            } else if constexpr (std::is_same_v<T, TextEv>) {
                // Several text events may come in one frame; game code sees them joined in order,
                // while the UI gets them one at a time.
                typed_ += ev.text;
                ui_.textInput(ev.text);
            } else if constexpr (std::is_same_v<T, FocusEv>) {
                // A headless run's hidden window may come and go; only a person's window pauses.
                if (pauseOnFocusLoss_ && !(ev.fromSdl && headless_)) focusPaused_ = !ev.gained;
                // The two reasons to pause are kept apart, and the engine runs only when neither
                // holds. An app that returns to the foreground without focus stays paused until a
                // focus event clears the other flag. With pauseOnFocusLoss_ off, focus events
                // leave focusPaused_ as it was.
                engine_.setPaused(appPaused_ || focusPaused_);
            } else if constexpr (std::is_same_v<T, PauseEv>) {
                appPaused_ = ev.background;
                engine_.setPaused(appPaused_ || focusPaused_);
            } else if constexpr (std::is_same_v<T, ResizeEv>) {
                ui_.setScreenSize(ev.size);
            } else if constexpr (std::is_same_v<T, QuitEv>) {
                engine_.requestQuit(0);
            } else if constexpr (std::is_same_v<T, StickEv>) {
                if (ev.hold) ui_.deflectJoystick(PointerEvent::kScriptPointer, ev.deflection);
                else ui_.cancelPointer(PointerEvent::kScriptPointer);
            }
        },
        e);
}

// Flattens the queue's event types into one InputEvent, where the kind tells which fields carry
// meaning. Call it only with an observer set, as onInput does.
void Input::notify(const Event& e) {
    using K = InputEvent::Kind;
    InputEvent out;
    std::visit(
        [&out](const auto& ev) {
            using T = std::decay_t<decltype(ev)>;
            if constexpr (std::is_same_v<T, PointerEv>) {
                out.kind = ev.kind == PointerEv::Down   ? K::PointerDown
                           : ev.kind == PointerEv::Move ? K::PointerMove
                                                        : K::PointerUp;
                out.pointer = PointerEvent::kMousePointer;
                out.position = ev.pos;
            } else if constexpr (std::is_same_v<T, TouchEv>) {
                // A canceled touch is reported as PointerUp like a lifted one, so the observer
                // cannot tell them apart. Stationary counts as a move.
                const bool up = ev.phase == TouchPhase::Ended || ev.phase == TouchPhase::Canceled;
                out.kind = ev.phase == TouchPhase::Began ? K::PointerDown : up ? K::PointerUp : K::PointerMove;
                out.pointer = ev.id;
                out.position = ev.pos;
            } else if constexpr (std::is_same_v<T, KeyEv>) {
                out.kind = K::Key;
                out.key = ev.key;
                out.on = ev.down;
            } else if constexpr (std::is_same_v<T, TextEv>) {
                out.kind = K::Text;
                out.text = ev.text;
            } else if constexpr (std::is_same_v<T, FocusEv>) {
                out.kind = K::Focus;
                out.on = ev.gained;
            } else if constexpr (std::is_same_v<T, PauseEv>) {
                out.kind = K::AppPause;
                out.on = ev.background;
            } else if constexpr (std::is_same_v<T, ResizeEv>) {
                out.kind = K::Resize;
                // The position field carries the new size here, and the deflection for a stick
                // event.
                out.position = ev.size;
            } else if constexpr (std::is_same_v<T, QuitEv>) {
                out.kind = K::Quit;
            } else if constexpr (std::is_same_v<T, StickEv>) {
                out.kind = ev.hold ? K::Stick : K::StickRelease;
                out.pointer = PointerEvent::kScriptPointer;
                out.position = ev.deflection;
            }
        },
        e);
    observer_(out, engine_.time().frameCount());
}

// The position is stored before the UI is called, so a handler that reads it sees this event's
// point. The press and release flags change after the UI call, so handlers run before those are
// set.
void Input::onPointer(const PointerEv& e) {
    pointer_ = e.pos;
    switch (e.kind) {
        case PointerEv::Down:
            ui_.pointerDown(PointerEvent::kMousePointer, e.pos);
            primaryDown();
            break;
        case PointerEv::Move: ui_.pointerMove(PointerEvent::kMousePointer, e.pos); break;
        case PointerEv::Up:
            ui_.pointerUp(PointerEvent::kMousePointer, e.pos);
            primaryUp(e.pos);
            break;
    }
}

// Keeps the touch list and lets one finger at a time act as the primary pointer. The first finger
// down takes that role, and further fingers reach only the UI and the list. With 0 and 1 down,
// lifting 0 ends the primary press; finger 1 does not take over, and the next finger to land does.
void Input::onTouch(const TouchEv& e) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.id; });
    // A lifted touch stays in the list until the next beginFrame, so being found there does not
    // mean the finger is still down.
    const bool live = it != touches_.end() && it->phase != TouchPhase::Ended && it->phase != TouchPhase::Canceled;
    switch (e.phase) {
        case TouchPhase::Began: {
            if (live) {  // a finger that went down twice: lift the old one first
                ui_.pointerUp(e.id, it->position);
                // Gives up the primary role so that this finger can take it again below, as a new
                // press.
                if (primaryTouch_ == e.id) primaryTouch_ = -1;
            }
            // Keeps ids unique in the list. This also replaces a touch that ended earlier in the
            // same frame when its id is used again.
            if (it != touches_.end()) touches_.erase(it);
            touches_.push_back({e.id, e.pos, TouchPhase::Began});
            ui_.pointerDown(e.id, e.pos);
            if (primaryTouch_ < 0) {
                primaryTouch_ = e.id;
                pointer_ = e.pos;
                primaryDown();
            }
            break;
        }
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            // A move of a finger that never landed or was already lifted is ignored.
            if (!live) break;
            it->position = e.pos;
            // A finger that lands and moves within one frame stays Began, so game code looking for
            // new touches does not miss it.
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
            ui_.pointerMove(e.id, e.pos);
            if (primaryTouch_ == e.id) pointer_ = e.pos;
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (!live) break;
            it->position = e.pos;
            // The entry is kept with its final phase, so game code can see the lift this frame;
            // the next beginFrame removes it.
            it->phase = e.phase;
            ui_.pointerUp(e.id, e.pos);
            if (primaryTouch_ == e.id) {
                primaryTouch_ = -1;
                pointer_ = e.pos;
                primaryUp(e.pos);
            }
            break;
    }
}

void Input::onKey(const KeyEv& e) {
    if (e.key == Key::Unknown) return;
    // A release leaves pressed_ alone, so a key tapped within a single frame still shows as
    // pressed in it.
    if (!e.down) {
        held_.erase(e.key);
        return;
    }
    // A second down without a release is no new press for game code. The UI calls below still run
    // for it, so each Backspace event reaches the text field.
    if (!held_.count(e.key)) pressed_.insert(e.key);
    held_.insert(e.key);
    if (e.key == Key::Backspace) ui_.backspace();
    if (e.key == Key::Return) ui_.submit();
}

// The pressed flag lasts until the next beginFrame, the held flag until primaryUp. Mouse and
// primary touch share both.
void Input::primaryDown() {
    pointerPressed_ = true;
    pointerHeld_ = true;
}

void Input::primaryUp(Vec2) {
    pointerReleased_ = true;
    pointerHeld_ = false;
}

}  // namespace eng
