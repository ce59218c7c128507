// Java that cannot start: every call is a safe no-op and "unavailable" is logged once. The JVM
// never starts in this process, so each case configures the runtime afresh.
#include <gtest/gtest.h>

#include "platform/java/JavaClass.h"
#include "platform/java/JavaModule.h"
#include "platform/java/JavaRuntime.h"
#include "platform/java/JavaValue.h"
#include "support/TestSupport.h"

namespace {

using eng::JavaRuntime;

// Every case must leave exactly one log line however many Java calls follow, so the calls run in a
// row and the log is counted only at the end.
TEST(JavaUnavailable, EveryCallIsANoOpAndTheReasonIsLoggedOnce) {
    struct Case {
        const char* what;
        eng::JavaOptions options;
        // Text that the single logged line must contain, not the whole line.
        const char* reason;
    };
    // The defaults fill in whichever of the class path and library a case does not set itself, so
    // each case breaks one setting.
    const eng::JavaOptions defaults = JavaRuntime::defaultOptions();
    const Case cases[] = {
        {"no class path", {"", defaults.jvmLibrary, {}}, "unavailable (no class path configured)"},
        {"no JVM library", {defaults.classPath, "", {}}, "unavailable (no JVM library configured)"},
        {"a JVM library that is not there",
         {defaults.classPath, "no-such-dir/libjvm.so", {}},
         "unavailable (cannot load"},
        {"a library that is no JVM", {defaults.classPath, "libm.so.6", {}}, "is not a JVM library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto engine = test::makeEngine();
        eng::installJava(*engine);
        // Capture starts before configure and the first Java call, so the line is caught whichever
        // of them logs it.
        eng::LogCapture capture(engine->log());
        JavaRuntime::instance().configure(c.options);

        eng::JavaClass plugin("org.racegame.haptics.VibrationPlugin");
        EXPECT_FALSE(plugin);
        EXPECT_FALSE(plugin.callStaticObject("getInstance"));
        EXPECT_FALSE(plugin.getStaticInt("MAX_VALUE"));
        EXPECT_FALSE(JavaRuntime::instance().activity());
        // A default-constructed object refers to no Java instance, and calling on it must add no
        // second line.
        eng::JavaObject().call("Vibrate", {50, 255});
        engine->frame(0.02);

        EXPECT_FALSE(JavaRuntime::instance().available());
        EXPECT_FALSE(JavaRuntime::instance().started());
        EXPECT_EQ(capture.count("unavailable"), 1);
        EXPECT_EQ(capture.count(c.reason), 1);
        // With the two counts above, this proves that one line holds both the word and the reason.
        EXPECT_EQ(capture.lines().size(), 1u);
    }
}

}  // namespace
