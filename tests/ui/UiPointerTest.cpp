// Buttons and joysticks driven by synthetic pointer and touch events through the Input subsystem.
#include <cmath>

#include "UiScene.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiRect.h"

using eng::TouchPhase;
using eng::Vec2;
using uitest::kOk;

namespace {
// Lies inside the Ok button's rect, but Cover is a later sibling drawn over it there and takes the
// hit.
const Vec2 kCover{440, 320};
const Vec2 kStickCentre{180, 1080};
// Deliberately off the floating ring's resting centre (540, 1080), so a ring that moved to the
// press can be told from one that stayed put.
const Vec2 kFloatZone{600, 1000};
// What the probe records when both of the scene's own bindings on Ok run, in binding order.
const std::vector<std::string> kClicked{"Hit 7", "Named 'from button'"};
}  // namespace

// A click needs the press and the release to land on the button. Each case loads a fresh scene, so
// the recorded calls start empty, and all three events are queued before one frame handles them in
// order.
TEST(UiButton, ClicksCallTheBindingsByNameInOrder) {
    struct Case {
        const char* what;
        Vec2 down, up;
        bool interactable;
        bool clicks;
    };
    const Case cases[] = {
        {"press and release on it", kOk, kOk, true, true},
        {"release on its label's far side", kOk, {262, 272}, true, true},
        {"dragged off before release", kOk, {100, 100}, true, false},
        {"pressed elsewhere, released on it", {100, 100}, kOk, true, false},
        {"the part under a cover", kCover, kCover, true, false},
        {"not interactable", kOk, kOk, false, false},
    };
    for (const auto& c : cases) {
        uitest::UiScene s;
        s.get<eng::Button>("Ok").interactable = c.interactable;
        s.input->injectPointerDown(c.down);
        s.input->injectPointerMove(c.up);
        s.input->injectPointerUp(c.up);
        s.frame();
        EXPECT_EQ(s.calls(), c.clicks ? kClicked : std::vector<std::string>{}) << c.what;
        // The pressed state must end with the release even when the pointer was dragged off and no
        // click followed.
        EXPECT_FALSE(s.get<eng::Button>("Ok").pressed()) << c.what;
    }
}

TEST(UiButton, AFailingBindingIsLoggedAndTheNextStillRuns) {
    uitest::UiScene s;
    // Attached before the click, since the assertions below read lines logged while the bindings
    // run.
    eng::LogCapture log(s.engine->log());
    auto& button = s.get<eng::Button>("Ok");
    auto& receiver = s.object("Receiver");
    auto& probe = s.get<uitest::UiProbe>("Receiver");
    // Replaces the scene's own bindings, so "Hit 7" no longer appears. The first throws and the
    // second names no existing method. The third gives no component, so Hit has to be found
    // through the receiver object.
    button.onClick = {
        {&receiver, &probe, "Boom", {}},
        {&receiver, &probe, "Missing", {}},
        {&receiver, nullptr, "Hit", 3},
    };
    s.input->injectClick(kOk);
    s.frame();
    EXPECT_EQ(s.calls(), std::vector<std::string>{"Hit 3"});
    EXPECT_TRUE(log.contains("UiProbe.Boom on 'Receiver': boom")) << uitest::joined(log);
    EXPECT_TRUE(log.contains("has no method 'Missing'")) << uitest::joined(log);

    // A destroyed target ends that binding only.
    auto& other = s.engine->createObject("Gone");
    // The reference to the destroyed object must not be used once the frame below has run; only
    // the binding still refers to it.
    button.onClick = {{&other, nullptr, "Hit", 1}, {&receiver, nullptr, "Hit", 2}};
    s.engine->destroy(other);
    s.frame();
    s.input->injectClick(kOk);
    s.frame();
    // Calls accumulate within one scene: "Hit 3" is left from the first click, and the missing
    // "Hit 1" shows that the dead target was skipped.
    EXPECT_EQ(s.calls(), (std::vector<std::string>{"Hit 3", "Hit 2"}));
    EXPECT_TRUE(log.contains("Button.onClick on 'Ok'")) << uitest::joined(log);
}

// Axes are the offset from the ring's centre divided by its 100 pixel radius, with y flipped so
// that up is positive: (30, -40) reads as 0.3 and 0.4. Longer drags keep their direction but are
// cut to length 1, so (300, 300) gives 0.7071 and -0.7071.
TEST(UiJoystick, AxesFollowTheDragClampedToTheUnitCircle) {
    const float d = std::sqrt(0.5f);
    struct Case {
        const char* what;
        Vec2 offset;  // from the ring's centre, canvas pixels (y down)
        float h, v;
    };
    const Case cases[] = {
        {"half right", {50, 0}, 0.5f, 0},        {"full up", {0, -100}, 0, 1},
        {"far down", {0, 250}, 0, -1},           {"diagonal inside", {30, -40}, 0.3f, 0.4f},
        {"diagonal far out", {300, 300}, d, -d}, {"out of the zone to the left", {-400, 0}, -1, 0},
    };
    for (const auto& c : cases) {
        uitest::UiScene s;
        auto& stick = s.get<eng::Joystick>("Stick");
        // Pressing 5 pixels off centre shows that a fixed stick measures from its ring and not
        // from the press; otherwise "half right" would read 0.45.
        s.input->injectPointerDown(kStickCentre + Vec2(5, 0));
        s.input->injectPointerMove(kStickCentre + c.offset);
        s.frame();
        EXPECT_NEAR(stick.Horizontal(), c.h, 1e-5) << c.what;
        EXPECT_NEAR(stick.Vertical(), c.v, 1e-5) << c.what;
        const float len = std::hypot(stick.Horizontal(), stick.Vertical());
        EXPECT_LE(len, 1.0f + 1e-6f) << c.what;
        // The knob shows the clamped vector.
        EXPECT_NEAR(s.get<eng::UiRect>("StickKnob").anchoredPosition.x, c.h * 100, 1e-3) << c.what;
        s.input->injectPointerUp(kStickCentre + c.offset);
        s.frame();
        EXPECT_EQ(stick.Horizontal(), 0) << c.what;
        EXPECT_EQ(stick.Vertical(), 0) << c.what;
        EXPECT_EQ(s.get<eng::UiRect>("StickKnob").anchoredPosition, Vec2(0, 0)) << c.what;
    }
}

// Past the dead zone, a horizontal value smaller than the floor is raised to it and keeps its
// sign; an exact 0 becomes positive. A drag of (-1, -90) has x = -0.01 and reads -0.02, while (0,
// -5) has length 0.05, under the dead zone of 0.1, and reads 0.
TEST(UiJoystick, APushFloorMakesEveryPushBeyondTheDeadZoneReadOnTheHorizontalAxis) {
    struct Case {
        const char* what;
        Vec2 offset;  // from the ring's centre, canvas pixels (y down)
        float h;
    };
    const Case cases[] = {
        {"straight up", {0, -100}, 0.02f}, {"straight down", {0, 80}, 0.02f},    {"a hair left", {-1, -90}, -0.02f},
        {"half right", {50, -20}, 0.5f},   {"inside the dead zone", {0, -5}, 0}, {"no drag at all", {0, 0}, 0},
    };
    for (const auto& c : cases) {
        uitest::UiScene s;
        auto& stick = s.get<eng::Joystick>("Stick");
        stick.pushFloor = 0.02f;
        stick.deadZone = 0.1f;
        s.input->injectPointerDown(kStickCentre);
        s.input->injectPointerMove(kStickCentre + c.offset);
        s.frame();
        // Only the Horizontal reading is raised: for "a hair left" it gives -0.02 while
        // Direction().x stays at -0.01, which is why the check below falls back to the raw offset.
        EXPECT_FLOAT_EQ(stick.Horizontal(), c.h) << c.what;
        // The deflection itself is untouched.
        EXPECT_NEAR(stick.Direction().x, std::abs(c.h) > 0.02f ? c.h : c.offset.x / 100, 1e-5) << c.what;
        s.input->injectPointerUp(kStickCentre + c.offset);
        s.frame();
        // The floor must not outlive the hold, or a released stick would still read 0.02.
        EXPECT_EQ(stick.Horizontal(), 0) << c.what;
    }
}

// The horizontal axis is silenced when the pull back passes the back zone and is at least as large
// as the sideways part. So (50, 50) reads 0, (70, 30) keeps 0.7, and (0, 25) is only 0.25 back, so
// the push floor still applies.
TEST(UiJoystick, APullBackBeyondTheBackZoneReadsAsNoHorizontalAxisAndOtherPushesStillDo) {
    struct Case {
        const char* what;
        Vec2 offset;  // from the ring's centre, canvas pixels (y down)
        float h;
    };
    const Case cases[] = {
        {"straight back", {0, 100}, 0},
        {"back and a little sideways", {-30, 70}, 0},
        {"back at 45 degrees", {50, 50}, 0},
        {"a thumb resting a little low", {0, 25}, 0.02f},
        {"more sideways than back", {70, 30}, 0.7f},
        {"straight forward", {0, -100}, 0.02f},
        {"sideways", {-90, 0}, -0.9f},
    };
    for (const auto& c : cases) {
        uitest::UiScene s;
        auto& stick = s.get<eng::Joystick>("Stick");
        stick.pushFloor = 0.02f;
        stick.deadZone = 0.1f;
        stick.backZone = 0.3f;
        s.input->injectPointerDown(kStickCentre);
        s.input->injectPointerMove(kStickCentre + c.offset);
        s.frame();
        EXPECT_FLOAT_EQ(stick.Horizontal(), c.h) << c.what;
        // A silenced axis is not a release: code that needs to know whether the stick is in use
        // has to ask held(), not compare Horizontal with 0.
        EXPECT_TRUE(stick.held()) << c.what;
        // Vertical and the deflection still tell where the stick is.
        EXPECT_NEAR(stick.Vertical(), -c.offset.y / 100, 1e-5) << c.what;
    }
    // A script's exact deflection takes the same path.
    uitest::UiScene s;
    auto& stick = s.get<eng::Joystick>("Stick");
    stick.backZone = 0.3f;
    stick.pushFloor = 0.02f;
    // Here y points up, unlike the canvas offsets above, so -1 is a full pull back. The result is
    // 0 and not 0.02, so the back zone wins over the push floor.
    ASSERT_TRUE(stick.deflect(7, {0, -1}));
    EXPECT_EQ(stick.Horizontal(), 0);
    ASSERT_TRUE(stick.deflect(7, {0.5f, 0.2f}));
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.5f);
}

TEST(UiJoystick, ADragThatLeavesTheZoneStaysWithTheStick) {
    uitest::UiScene s;
    auto& stick = s.get<eng::Joystick>("Stick");
    // The element under the press owns the pointer until release, wherever it moves in between.
    s.input->injectPointerDown(kStickCentre);
    s.input->injectPointerMove({500, 320});  // across the screen, over the button
    s.input->injectPointerMove({700, 1080});
    s.frame();
    EXPECT_FLOAT_EQ(stick.Horizontal(), 1);
    EXPECT_NEAR(stick.Vertical(), 0, 1e-6);
    s.input->injectPointerUp(kOk);  // released over the button: no click, stick back to 0
    s.frame();
    EXPECT_EQ(stick.Direction(), Vec2(0, 0));
    EXPECT_TRUE(s.calls().empty());

    // A drag that starts outside the zone never moves the stick.
    s.input->injectPointerDown({100, 700});
    // Would read 0.5 if the stick picked up a pointer that was already down when it entered the
    // zone.
    s.input->injectPointerMove(kStickCentre + Vec2(50, 0));
    s.frame();
    EXPECT_EQ(stick.Direction(), Vec2(0, 0));
}

TEST(UiJoystick, SeveralFingersWorkAtOnce) {
    uitest::UiScene s;
    auto& fixed = s.get<eng::Joystick>("Stick");
    auto& floating = s.get<eng::Joystick>("FloatStick");
    s.input->injectTouch(0, TouchPhase::Began, kStickCentre);
    s.input->injectTouch(1, TouchPhase::Began, kFloatZone);
    s.input->injectTouch(0, TouchPhase::Moved, kStickCentre + Vec2(-50, 0));
    // Measured from the resting centre (540, 1080) this would be (60, -180), about 0.95 after
    // clamping; the expected 1 holds only from the press point.
    s.input->injectTouch(1, TouchPhase::Moved, kFloatZone + Vec2(0, -100));
    s.frame();
    EXPECT_FLOAT_EQ(fixed.Horizontal(), -0.5f);
    EXPECT_FLOAT_EQ(floating.Vertical(), 1);  // relative to where that finger went down
    // A third finger taps the button while both sticks are held; the second one on a held
    // stick is ignored.
    s.input->injectTouch(2, TouchPhase::Began, kOk);
    s.input->injectTouch(2, TouchPhase::Ended, kOk);
    s.input->injectTouch(3, TouchPhase::Began, kStickCentre + Vec2(90, 0));
    // Would read 1 if this finger took over; the stick has to stay at the first finger's -0.5.
    s.input->injectTouch(3, TouchPhase::Moved, kStickCentre + Vec2(100, 0));
    s.frame();
    EXPECT_EQ(s.calls(), kClicked);
    EXPECT_FLOAT_EQ(fixed.Horizontal(), -0.5f);
    s.input->injectTouch(0, TouchPhase::Ended, kStickCentre);
    s.frame();
    // Finger 3 is still down on the zone, yet the stick returns to 0: a held stick does not pass
    // to a waiting finger.
    EXPECT_EQ(fixed.Direction(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(floating.Vertical(), 1);
}

TEST(UiJoystick, FloatingStickCentresOnThePressAndGoesHome) {
    uitest::UiScene s;
    auto& stick = s.get<eng::Joystick>("FloatStick");
    auto& ring = s.get<eng::UiRect>("FloatRing");
    s.input->injectPointerDown(kFloatZone);
    s.frame();
    EXPECT_EQ(ring.canvasRect().center(), kFloatZone);
    EXPECT_EQ(stick.Direction(), Vec2(0, 0));
    s.input->injectPointerMove(kFloatZone + Vec2(5, 0));  // inside the dead zone (0.1)
    s.frame();
    EXPECT_EQ(stick.Direction(), Vec2(0, 0));
    s.input->injectPointerMove(kFloatZone + Vec2(40, 0));
    s.frame();
    // The dead zone is a cut-off and does not rescale what lies beyond it: 40 of 100 pixels reads
    // 0.4, not (0.4 - 0.1) / 0.9.
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.4f);
    s.input->injectPointerUp(kFloatZone);
    s.frame();
    EXPECT_EQ(ring.canvasRect().center(), Vec2(540, 1080));
}

TEST(UiJoystick, HidingTheStickReleasesIt) {
    uitest::UiScene s;
    auto& stick = s.get<eng::Joystick>("Stick");
    auto& object = s.object("Stick");
    s.input->injectPointerDown(kStickCentre);
    s.input->injectPointerMove(kStickCentre + Vec2(100, 0));
    s.frame();
    ASSERT_EQ(stick.Horizontal(), 1);
    object.setActive(false);
    // No frame runs in between, so deactivating the object has to reset the axes at once.
    EXPECT_EQ(stick.Horizontal(), 0);
    // The pointer is still down, so this would read -1 if the hidden stick kept following it.
    s.input->injectPointerMove(kStickCentre + Vec2(-100, 0));
    s.frame();
    object.setActive(true);
    EXPECT_EQ(stick.Horizontal(), 0);
    // The UI system must let go of the pointer too; showing the stick again does not resume the
    // old drag.
    EXPECT_FALSE(s.ui->holds(eng::PointerEvent::kMousePointer));
}
