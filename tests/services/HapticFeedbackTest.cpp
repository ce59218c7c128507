// Haptics through the real bridge, the embedded JVM and the desktop vibration plug-in.
#include <gtest/gtest.h>

#include "platform/java/JavaClass.h"
#include "platform/java/JavaModule.h"
#include "platform/java/JavaRuntime.h"
#include "services/AndroidVibrationPlugin.h"
#include "services/HapticFeedback.h"
#include "support/JvmSupport.h"
#include "support/TestSupport.h"

namespace {

using game::AndroidVibrationPlugin;
using game::HapticFeedback;
using game::UIFeedbackType;

using Calls = std::vector<std::string>;

// The haptics classes keep their state in statics that outlive an engine, so the fixture resets
// them both before and after each test. Otherwise a kept Java handle would hide the plug-in's
// creation from the next test.
class Haptics : public ::testing::Test {
protected:
    void SetUp() override {
        engine = test::makeEngine();
        eng::installJava(*engine);
        ASSERT_TRUE(test::startCheckedJvm());
        resetRun();
        capture = std::make_unique<eng::LogCapture>(engine->log());
    }
    void TearDown() override {
        // A Java exception left pending would spill into later Java calls, so each test must end
        // without one.
        EXPECT_FALSE(eng::JavaRuntime::instance().exceptionPending());
        resetRun();
    }

    // The static layer as at program start (the JVM itself stays, as it does in a run).
    static void resetRun() {
        // Switching off drops the vibrator, and clearing the handles makes the next vibration
        // create the plug-in again. The recorded calls are cleared too, so a test sees only its
        // own. SetUp runs this only once the JVM is started.
        HapticFeedback::SetVibrationOn(false);
        AndroidVibrationPlugin::_pluginClass = {};
        AndroidVibrationPlugin::_pluginObject = {};
        AndroidVibrationPlugin::_activityContext = {};
        test::clearPluginCalls(AndroidVibrationPlugin::pluginName);
    }

    // The calls the plug-in received, oldest first, as text with their arguments.
    static Calls pluginCalls() { return test::pluginCalls(AndroidVibrationPlugin::pluginName); }

    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::LogCapture> capture;
};

// The first vibration costs two extra calls, one to get the instance and one to hand over the
// context. Later ones reuse the kept handles and add a single Vibrate each.
TEST_F(Haptics, FirstVibrationCreatesThePluginThenEachVibrationIsOneCall) {
    HapticFeedback::SetVibrationOn(true);
    HapticFeedback::Vibrate(UIFeedbackType::ImpactMedium);
    EXPECT_EQ(pluginCalls(), (Calls{"getInstance", "SetContext(DesktopActivity)", "Vibrate(30,210)"}));
    EXPECT_EQ(capture->count("Plugin class created"), 1);
    // The kept context must be the player's current activity itself, so it is compared with a
    // freshly fetched one.
    EXPECT_TRUE(AndroidVibrationPlugin::_activityContext.sameAs(
        eng::JavaClass(eng::JavaRuntime::kPlayerClass).getStaticObject("currentActivity")));

    HapticFeedback::Vibrate(UIFeedbackType::ImpactMedium);
    HapticFeedback::Vibrate(UIFeedbackType::ImpactHeavy);
    EXPECT_EQ(pluginCalls(), (Calls{"getInstance", "SetContext(DesktopActivity)", "Vibrate(30,210)", "Vibrate(30,210)",
                                    "Vibrate(50,255)"}));
    EXPECT_EQ(capture->count("Plugin class created"), 1);
    // No frame has run, so the vibrations have not reached the game log yet and the creation line
    // stands alone.
    EXPECT_EQ(capture->lines().size(), 1u);
}

TEST_F(Haptics, EachKindGivesItsVibrationOrNoJavaCallAtAll) {
    struct Case {
        UIFeedbackType type;
        const char* vibration;  // nullptr: no vibration
    };
    const Case cases[] = {
        {UIFeedbackType::Selection, nullptr},
        {UIFeedbackType::ImpactLight, "Vibrate(30,160)"},
        {UIFeedbackType::ImpactMedium, "Vibrate(30,210)"},
        {UIFeedbackType::ImpactHeavy, "Vibrate(50,255)"},
        {UIFeedbackType::Success, nullptr},
        {UIFeedbackType::Warning, nullptr},
        {UIFeedbackType::Error, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Undoes the creation of the previous case, so each vibrating kind shows the full sequence
        // and each silent kind can prove that nothing was created.
        resetRun();
        HapticFeedback::SetVibrationOn(true);
        HapticFeedback::Vibrate(c.type);
        if (c.vibration) {
            EXPECT_EQ(pluginCalls(), (Calls{"getInstance", "SetContext(DesktopActivity)", c.vibration}));
        } else {
            // Not even the lazy creation happens.
            EXPECT_EQ(pluginCalls(), Calls{});
            EXPECT_FALSE(AndroidVibrationPlugin::_pluginClass);
            EXPECT_FALSE(AndroidVibrationPlugin::_pluginObject);
        }
    }
}

TEST_F(Haptics, TheSwitchDecidesWhetherAnythingVibrates) {
    // Before switching on: nothing, not even a look-up.
    HapticFeedback::Vibrate(UIFeedbackType::ImpactHeavy);
    EXPECT_FALSE(HapticFeedback::vibrator);
    EXPECT_FALSE(AndroidVibrationPlugin::_pluginClass);

    HapticFeedback::SetVibrationOn(true);
    game::IVibrator* first = HapticFeedback::vibrator.get();
    HapticFeedback::SetVibrationOn(true);
    // Switching on twice keeps the same vibrator instead of replacing it.
    EXPECT_EQ(HapticFeedback::vibrator.get(), first);
    HapticFeedback::Vibrate(UIFeedbackType::ImpactLight);

    HapticFeedback::SetVibrationOn(false);
    EXPECT_FALSE(HapticFeedback::vibrator);
    HapticFeedback::Vibrate(UIFeedbackType::ImpactLight);

    // Off and on again: a new vibrator, but the kept Java handles are reused.
    HapticFeedback::SetVibrationOn(true);
    HapticFeedback::Vibrate(UIFeedbackType::ImpactHeavy);
    // Four vibrations were asked for and two arrive: the ones made before the first switch-on and
    // while switched off are missing. A single getInstance shows that the handles survived the
    // switch.
    EXPECT_EQ(pluginCalls(),
              (Calls{"getInstance", "SetContext(DesktopActivity)", "Vibrate(30,160)", "Vibrate(50,255)"}));
    EXPECT_EQ(capture->count("Plugin class created"), 1);
}

TEST_F(Haptics, DesktopVibrationsShowInTheGameLog) {
    HapticFeedback::SetVibrationOn(true);
    HapticFeedback::Vibrate(UIFeedbackType::ImpactHeavy);
    // Java-side lines reach the game log during a frame, not inside the Vibrate call.
    engine->frame(0.02);
    EXPECT_EQ(capture->count("Java: VibrationPlugin.Vibrate(50,255)"), 1);
}

}  // namespace
