// The Input subsystem: what a frame sees of injected and SDL events, touches across frames, and
// pausing the game clock on background and focus changes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/reflect/TypeRegistry.h"
#include "support/TestSupport.h"

using eng::Key;
using eng::TouchPhase;
using eng::Vec2;

namespace {

/// Writes down, in its frame tick, what the frame's input looks like.
class InputProbe : public eng::Component {
public:
    // One entry per frame tick, even for a frame without input, so the size doubles as a tick
    // count in the pause test.
    std::vector<std::string> seen;
    std::vector<bool> pauses;
    // Tokens are added in a fixed order and each ends in a space, so the expected strings must
    // match both. A frame with no input gives an empty string.
    void onFrameTick() override {
        auto& in = engine().subsystem<eng::Input>();
        std::string s;
        if (in.pointerPressed()) s += "down ";
        if (in.pointerReleased()) s += "up ";
        if (in.pointerHeld()) s += "held ";
        if (in.keyPressed(Key::S)) s += "S ";
        if (in.keyHeld(Key::S)) s += "s-held ";
        if (in.keyPressed(Key::Space)) s += "space ";
        if (!in.typedText().empty()) s += "'" + in.typedText() + "' ";
        // Each touch reads as id, colon, phase number: "t1:0 " is finger 1 in its Began phase. A
        // finger that is down but did not move shows 2.
        for (const auto& t : in.touches())
            s += "t" + std::to_string(t.id) + ":" + std::to_string(static_cast<int>(t.phase)) + " ";
        seen.push_back(s);
    }
    void onAppPause(bool p) override { pauses.push_back(p); }
};

// The members initialize in declaration order, and that order matters: the input subsystem and the
// probe's object are both made on the engine above them.
struct InputScene {
    std::unique_ptr<eng::Engine> engine = test::makeEngine();
    eng::Input& input = eng::installInput(*engine, true);
    InputProbe& probe = engine->createObject("Probe").addComponent<InputProbe>();
    InputScene() { engine->types().add<InputProbe>("InputProbe"); }
    // Runs one 0.02 s frame and returns the newest entry. While the engine is paused no tick runs,
    // so the result is the entry of an earlier frame; before the first tick it is empty.
    std::string frame() {
        engine->frame(0.02);
        return probe.seen.empty() ? "" : probe.seen.back();
    }
};

}  // namespace

TEST(Input, AFrameSeesTheEventsInjectedBeforeIt) {
    InputScene s;
    s.frame();
    s.input.injectKeyDown(Key::S);
    s.input.injectPointerDown({10, 20});
    EXPECT_EQ(s.frame(), "down held S s-held ");
    EXPECT_EQ(s.input.pointerPosition(), Vec2(10, 20));
    EXPECT_EQ(s.frame(), "held s-held ");  // pressed means this frame only
    s.input.injectKeyDown(Key::S);         // a repeat while held is no new press
    s.input.injectPointerMove({30, 40});
    EXPECT_EQ(s.frame(), "held s-held ");
    EXPECT_EQ(s.input.pointerPosition(), Vec2(30, 40));
    s.input.injectKeyUp(Key::S);
    s.input.injectPointerUp({31, 41});
    s.input.injectKeyDown(Key::Space);
    s.input.injectText("hi");
    // S was let go, so neither of its tokens appears, and a key's release has no token of its own.
    // The pointer's release ends "held" in the same frame.
    EXPECT_EQ(s.frame(), "up space 'hi' ");
    EXPECT_EQ(s.frame(), "");
    // A press and release within one frame is still a press of that frame.
    s.input.injectClick({5, 5});
    // Both edges are reported, but "held" is absent because the pointer is already up again when
    // the tick reads it.
    EXPECT_EQ(s.frame(), "down up ");
}

TEST(Input, TouchesMoveThroughTheirPhasesAcrossFrames) {
    InputScene s;
    s.input.injectTouch(0, TouchPhase::Began, {100, 100});
    EXPECT_EQ(s.frame(), "down held t0:0 ");
    s.input.injectTouch(1, TouchPhase::Began, {200, 200});
    EXPECT_EQ(s.frame(), "held t0:2 t1:0 ");  // the first finger is the primary pointer
    s.input.injectTouch(0, TouchPhase::Moved, {110, 100});
    EXPECT_EQ(s.frame(), "held t0:1 t1:2 ");
    EXPECT_EQ(s.input.pointerPosition(), Vec2(110, 100));
    s.input.injectTouch(1, TouchPhase::Moved, {250, 200});  // the second finger does not move the pointer
    s.input.injectTouch(0, TouchPhase::Ended, {110, 100});
    // Lifting the primary finger releases the pointer although finger 1 is still down: there is no
    // "held", and finger 1 does not take over with a new "down".
    EXPECT_EQ(s.frame(), "up t0:3 t1:1 ");
    EXPECT_EQ(s.input.pointerPosition(), Vec2(110, 100));
    s.input.injectTouch(1, TouchPhase::Canceled, {250, 200});
    s.input.injectTouch(7, TouchPhase::Moved, {1, 1});  // an unknown finger is ignored
    // An ended touch is listed for one frame, so finger 0 is gone. Finger 1 was not the pointer,
    // so its cancel gives no "up".
    EXPECT_EQ(s.frame(), "t1:4 ");
    EXPECT_EQ(s.frame(), "");
}

TEST(Input, BackgroundAndFocusLossStopTheGameClock) {
    InputScene s;
    s.frame();
    // The member pointer lets one table drive both kinds of event. The argument reads in opposite
    // senses: true sends the app to the background with injectAppPause but gives the focus back
    // with injectFocus.
    struct Step {
        const char* what;
        void (eng::Input::*inject)(bool);
        bool arg;
        bool paused;
    };
    const Step steps[] = {
        {"to the background", &eng::Input::injectAppPause, true, true},
        {"back to the foreground", &eng::Input::injectAppPause, false, false},
        {"window loses the focus", &eng::Input::injectFocus, false, true},
        {"and goes to the background", &eng::Input::injectAppPause, true, true},
        {"comes back without the focus", &eng::Input::injectAppPause, false, true},
        {"gets the focus back", &eng::Input::injectFocus, true, false},
    };
    // The steps share one scene and build on each other, so their order is part of the test.
    for (const auto& step : steps) {
        (s.input.*step.inject)(step.arg);
        s.frame();  // the event is taken in this frame's input step
        // Sampled after the event has been taken. Ten more frames then either leave the clock and
        // tick count exactly as they were or move both on.
        const double before = s.engine->time().time();
        const size_t ticks = s.probe.seen.size();
        for (int i = 0; i < 10; ++i) s.frame();
        EXPECT_EQ(s.engine->paused(), step.paused) << step.what;
        EXPECT_EQ(s.engine->time().time() == before, step.paused) << step.what;
        EXPECT_EQ(s.probe.seen.size() == ticks, step.paused) << step.what;
    }
    // Six steps give four notifications. Going to the background without the focus, and returning
    // still without it, leave the engine paused, so neither is reported.
    EXPECT_EQ(s.probe.pauses, (std::vector<bool>{true, false, true, false}));

    // With focus pausing off, only the background pauses.
    s.input.setPauseOnFocusLoss(false);
    s.input.injectFocus(false);
    s.frame();
    EXPECT_FALSE(s.engine->paused());
}

TEST(Input, SdlEventsArePolledOnceVideoRuns) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        // The inner block destroys the scene and its engine before the video subsystem is shut
        // down below.
        InputScene s;
        // SDL copies the event into its queue, so the caller can reuse its own. A failed assertion
        // leaves just this lambda, not the test.
        auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_s;
        push(e);
        // SDL_Event is a union, so it is cleared between uses to keep one event's fields from
        // showing up in the next.
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 12;
        e.button.y = 34;
        push(e);
        e = {};
        e.type = SDL_MOUSEBUTTONDOWN;  // a finger's mouse copy is not a second press
        e.button.which = SDL_TOUCH_MOUSEID;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 99;
        push(e);
        e = {};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, "ok", sizeof(e.text.text));
        push(e);
        EXPECT_EQ(s.frame(), "down held S s-held 'ok' ");
        // The touch copy carried x = 99, so the unchanged position shows that it was dropped
        // entirely, not just its press.
        EXPECT_EQ(s.input.pointerPosition(), Vec2(12, 34));

        e = {};
        e.type = SDL_APP_WILLENTERBACKGROUND;
        push(e);
        s.frame();
        EXPECT_TRUE(s.engine->paused());
        e = {};
        e.type = SDL_APP_DIDENTERFOREGROUND;
        push(e);
        s.frame();
        EXPECT_FALSE(s.engine->paused());

        e = {};
        e.type = SDL_QUIT;
        push(e);
        s.frame();
        EXPECT_TRUE(s.engine->quitRequested());
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
