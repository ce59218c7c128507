// The vibration plug-in class is missing: vibrations are dropped with one log line, no Java
// exception stays pending, and the game's frames go on.
#include <gtest/gtest.h>

#include "platform/java/JavaModule.h"
#include "platform/java/JavaRuntime.h"
#include "services/AndroidVibrationPlugin.h"
#include "services/HapticFeedback.h"
#include "support/JvmSupport.h"
#include "support/TestSupport.h"

namespace {

TEST(MissingVibrationPlugin, IsSurvivedWithOneLogLine) {
    auto engine = test::makeEngine();
    eng::installJava(*engine);
    ASSERT_TRUE(test::startCheckedJvm());
    eng::LogCapture capture(engine->log());

    game::HapticFeedback::SetVibrationOn(true);
    for (int i = 0; i < 3; ++i) {
        game::HapticFeedback::Vibrate(game::UIFeedbackType::ImpactHeavy);
        engine->frame(0.02);
        EXPECT_FALSE(eng::JavaRuntime::instance().exceptionPending());
    }
    EXPECT_FALSE(game::AndroidVibrationPlugin::_pluginClass);
    EXPECT_FALSE(game::AndroidVibrationPlugin::_pluginObject);
    EXPECT_EQ(capture.count("Plugin class created"), 0);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].text.find("org.racegame.haptics.VibrationPlugin"), std::string::npos);
    EXPECT_NE(capture.lines()[0].text.find("not found"), std::string::npos);
    game::HapticFeedback::SetVibrationOn(false);
}

}  // namespace
