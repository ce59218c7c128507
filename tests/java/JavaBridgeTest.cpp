// The bridge against the real embedded JVM, with the desktop classes the build compiled.
#include <gtest/gtest.h>

#include "platform/java/JavaClass.h"
#include "platform/java/JavaModule.h"
#include "platform/java/JavaRuntime.h"
#include "platform/java/JavaValue.h"
#include "support/JvmSupport.h"
#include "support/TestSupport.h"

namespace {

using eng::JavaClass;
using eng::JavaObject;
using eng::JavaRuntime;

constexpr const char* kPlugin = "org.racegame.haptics.VibrationPlugin";

// Each test gets a fresh engine and log capture, while the Java runtime is reached through a
// shared instance. State kept on the Java side can therefore outlast a test, which is why the
// plugin's call record is cleared in SetUp.
class JavaBridge : public ::testing::Test {
protected:
    void SetUp() override {
        engine = test::makeEngine();
        eng::installJava(*engine);
        // A failed assertion here leaves SetUp, and GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(test::startCheckedJvm()) << "the build's JVM and classes must start";
        test::clearPluginCalls(kPlugin);
        // Capturing starts last, so lines logged while Java starts are not counted and tests can
        // demand an empty capture.
        capture = std::make_unique<eng::LogCapture>(engine->log());
    }
    // JNI allows very few calls while an exception is pending, so a test that left one behind
    // would upset whatever uses the bridge next.
    void TearDown() override { EXPECT_FALSE(JavaRuntime::instance().exceptionPending()); }

    static std::vector<std::string> pluginCalls() { return test::pluginCalls(kPlugin); }

    std::unique_ptr<eng::Engine> engine;
    // Declared after the engine so that it is destroyed first, while the log it was made from
    // still exists.
    std::unique_ptr<eng::LogCapture> capture;
};

TEST_F(JavaBridge, FindsClassesByQualifiedNameAndRemembersMissingOnes) {
    struct Case {
        const char* name;
        bool found;
    };
    // Names are in Java's binary form, where a nested class is joined to its outer class by a
    // dollar sign, as in Map$Entry.
    const Case cases[] = {
        {"java.lang.Integer", true},
        {"java.util.Map$Entry", true},
        {"org.racegame.haptics.VibrationPlugin", true},
        {"org.racegame.engine.GamePlayer", true},
        {"org.racegame.NoSuchClass", false},
        {"not a class name", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture->clear();
        JavaClass cls(c.name);
        EXPECT_EQ(cls.valid(), c.found);
        EXPECT_EQ(capture->count("not found"), c.found ? 0 : 1);
        // A second look-up of a missing class neither asks Java again nor logs again.
        JavaClass again(c.name);
        EXPECT_EQ(again.valid(), c.found);
        // The capture was not cleared between the two look-ups, so a missing class must still show
        // one line here, not two.
        EXPECT_EQ(capture->count("not found"), c.found ? 0 : 1);
        EXPECT_FALSE(JavaRuntime::instance().exceptionPending());
    }
}

TEST_F(JavaBridge, StaticCallsAndFields) {
    JavaClass integer("java.lang.Integer");
    EXPECT_EQ(integer.getStaticInt("MAX_VALUE"), 2147483647);
    EXPECT_EQ(integer.callStaticInt("parseInt", {"-42"}), -42);
    // Integer.valueOf also has a form taking text; the integer argument has to select the one
    // taking an int.
    JavaObject boxed = integer.callStaticObject("valueOf", {7});
    EXPECT_EQ(boxed.className(), "java.lang.Integer");
    EXPECT_EQ(boxed.text(), "7");

    JavaObject activity = JavaClass(JavaRuntime::kPlayerClass).getStaticObject("currentActivity");
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity.className(), "org.racegame.engine.DesktopActivity");
    EXPECT_TRUE(activity.sameAs(JavaRuntime::instance().activity()));

    // Static methods returning an object give the same object each time.
    JavaClass plugin(kPlugin);
    JavaObject a = plugin.callStaticObject("getInstance");
    JavaObject b = plugin.callStaticObject("getInstance");
    ASSERT_TRUE(a);
    // The two handles come from separate calls, so this compares the Java objects behind them.
    EXPECT_TRUE(a.sameAs(b));
    EXPECT_FALSE(a.sameAs(activity));

    // Handles are global references: they outlive the calls that made them and a collection.
    JavaClass("java.lang.System").callStatic("gc");
    EXPECT_TRUE(a.sameAs(plugin.callStaticObject("getInstance")));
    EXPECT_EQ(boxed.text(), "7");
    EXPECT_TRUE(capture->lines().empty());
}

TEST_F(JavaBridge, InstanceCallsWithIntegerTextAndObjectArguments) {
    JavaObject digits = JavaClass("java.lang.String").callStaticObject("valueOf", {12345});
    // Java's end index is exclusive: characters 1 and 2 of "12345" are "23".
    EXPECT_EQ(digits.callObject("substring", {1, 3}).text(), "23");
    EXPECT_EQ(digits.callObject("concat", {"!"}).text(), "12345!");
    EXPECT_EQ(digits.callInt("length"), 5);
    // isEmpty returns a Java boolean, which callInt hands back as a number, 0 for false.
    EXPECT_EQ(digits.callInt("isEmpty"), 0);

    // An object argument matches a parameter of its supertype (Object here, Context on a phone).
    JavaObject activity = JavaRuntime::instance().activity();
    EXPECT_EQ(JavaClass("java.lang.String").callStaticObject("valueOf", {activity}).text(), "DesktopActivity");

    JavaObject plugin = JavaClass(kPlugin).callStaticObject("getInstance");
    plugin.call("SetContext", {activity});
    EXPECT_TRUE(plugin.callObject("context").sameAs(activity));
    plugin.call("Vibrate", {50, 255});
    // An empty object passes Java null.
    plugin.call("SetContext", {JavaObject()});
    // A null returned by Java comes back as an empty handle, which tests false.
    EXPECT_FALSE(plugin.callObject("context"));
    // The calls to context() do not appear, so the record holds just these entries, in call order.
    EXPECT_EQ(pluginCalls(), (std::vector<std::string>{"getInstance", "SetContext(DesktopActivity)", "Vibrate(50,255)",
                                                       "SetContext(null)"}));
    EXPECT_TRUE(capture->lines().empty());
}

TEST_F(JavaBridge, FailedCallsAreClearedAndLoggedOnce) {
    JavaClass integer("java.lang.Integer");
    JavaObject plugin = JavaClass(kPlugin).callStaticObject("getInstance");
    plugin.call("SetContext", {JavaRuntime::instance().activity()});
    // Each row needs a failure of its own: a repeated one logs nothing, which would break the
    // count of one below.
    struct Case {
        const char* what;
        std::function<bool()> call;  // true when the call gave no result, as a failure must
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"Java exception from a static call", [&] { return !integer.callStaticInt("parseInt", {"x"}); },
         "java.lang.NumberFormatException"},
        {"Java exception from an instance call",
         [&] {
             // The call returns nothing to test, so this row reports true and rests on the logged
             // message. A time of 0 is what Java rejects.
             plugin.call("Vibrate", {0, 300});
             return true;
         },
         "java.lang.IllegalArgumentException: time must be positive"},
        {"no method of that name", [&] { return !plugin.callObject("Nope"); }, "no public method"},
        {"arguments of the wrong kinds",
         [&] {
             // Vibrate exists but takes two integers. Methods are matched by argument kinds as
             // well as name, so text in first place logs the same message as an unknown name.
             return !plugin.callInt("Vibrate", {"a", 1});
         },
         "no public method"},
        {"static method called as an instance one", [&] { return !plugin.callObject("getInstance"); },
         "no public method"},
        {"missing static field", [&] { return !integer.getStaticObject("NOPE"); }, "java.lang.NoSuchFieldException"},
        {"instance field read as static", [&] { return !JavaClass("java.awt.Point").getStaticInt("x"); },
         "is not static"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        capture->clear();
        EXPECT_TRUE(c.call());
        EXPECT_FALSE(JavaRuntime::instance().exceptionPending());
        EXPECT_EQ(capture->count(c.logged), 1);
        // The count above shows that the expected message came; the total shows that nothing else
        // was logged with it.
        EXPECT_EQ(capture->lines().size(), 1u);
        // The same failure again is not logged again.
        c.call();
        EXPECT_EQ(capture->lines().size(), 1u);
        // The bridge still works after the failure.
        EXPECT_EQ(integer.callStaticInt("parseInt", {"5"}), 5);
    }
}

TEST_F(JavaBridge, EmptyHandlesAreSilentNoOps) {
    JavaObject none;
    JavaClass noClass;
    none.call("Vibrate", {1, 2});
    EXPECT_FALSE(none.callObject("toString"));
    // A call that cannot be made yields 0, so a caller cannot tell it from a real result of 0.
    EXPECT_FALSE(none.callInt("hashCode"));
    EXPECT_FALSE(none.text());
    EXPECT_FALSE(noClass.callStaticObject("getInstance"));
    EXPECT_FALSE(noClass.getStaticObject("currentActivity"));
    // Two empty handles count as the same object, as null equals null in Java.
    EXPECT_TRUE(none.sameAs(JavaObject()));
    EXPECT_TRUE(capture->lines().empty());
}

TEST_F(JavaBridge, DesktopStandInsWriteToTheEngineLogEachFrame) {
    JavaObject plugin = JavaClass(kPlugin).callStaticObject("getInstance");
    plugin.call("SetContext", {JavaRuntime::instance().activity()});
    plugin.call("Vibrate", {30, 160});
    // The plugin's line waits on the Java side until a frame runs, so nothing is in the log yet.
    EXPECT_EQ(capture->count("VibrationPlugin.Vibrate"), 0);
    engine->frame(0.02);
    EXPECT_EQ(capture->count("Java: VibrationPlugin.Vibrate(30,160)"), 1);
    engine->frame(0.02);
    // The count stays at one after a second frame, so a line is taken over once and not repeated.
    EXPECT_EQ(capture->count("Java: VibrationPlugin.Vibrate(30,160)"), 1);
}

}  // namespace
