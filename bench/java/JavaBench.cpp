// The Java bridge on the paths the game takes each run, through the bridge and with plain JNI:
// VibrateHeavy is one impact's vibration (the facade, the vibrator and one Java call);
// FrameDrainEmpty is what every frame pays while the JVM runs and nothing was queued (one static
// call that returns null). The plain_jni side is JNI as its documentation recommends: class,
// method ids and the plug-in object looked up once and kept, then one call and one exception
// check each time. Ours finds the method by name and argument types on every call, so that game
// code names Java methods as strings and a wrong name is a logged failure, never a crash.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <jni.h>

#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/java/JavaModule.h"
#include "platform/java/JavaRuntime.h"
#include "services/HapticFeedback.h"

namespace {

struct JavaEngine {
    eng::Engine engine{[] {
        eng::EngineConfig c;
        c.logToStderr = false;
        return c;
    }()};
    JavaEngine() {
        engine.log().setStderr(false);
        eng::installJava(engine);
        eng::JavaRuntime::instance().available();
        game::HapticFeedback::SetVibrationOn(true);
        game::HapticFeedback::Vibrate(game::UIFeedbackType::ImpactHeavy);  // makes the handles
    }
};

JavaEngine& shared() {
    static JavaEngine e;
    return e;
}

void BM_VibrateHeavy(benchmark::State& state) {
    auto& e = shared();
    for (auto _ : state) {
        game::HapticFeedback::Vibrate(game::UIFeedbackType::ImpactHeavy);
        state.PauseTiming();
        eng::JavaRuntime::instance().takeDesktopLines();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(&e);
}
BENCHMARK(BM_VibrateHeavy)->Name("VibrateHeavy/engine");

void BM_FrameDrainEmpty(benchmark::State& state) {
    auto& e = shared();
    eng::JavaRuntime::instance().takeDesktopLines();
    for (auto _ : state) benchmark::DoNotOptimize(eng::JavaRuntime::instance().takeDesktopLines());
    benchmark::DoNotOptimize(&e);
}
BENCHMARK(BM_FrameDrainEmpty)->Name("FrameDrainEmpty/engine");

// The JVM the bridge started, reached with plain JNI.
struct PlainJni {
    JNIEnv* env = nullptr;
    jobject plugin = nullptr;
    jmethodID vibrate = nullptr;
    jclass desktopLog = nullptr;
    jmethodID take = nullptr;

    PlainJni() {
        shared();
        using GetCreatedVMs = jint (*)(JavaVM**, jsize, jsize*);
        auto getCreated = reinterpret_cast<GetCreatedVMs>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
        JavaVM* vm = nullptr;
        jsize count = 0;
        if (!getCreated || getCreated(&vm, 1, &count) != JNI_OK || count != 1 ||
            vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK)
            throw std::runtime_error("plain JNI: no JVM in this process");
        jclass cls = env->FindClass("org/racegame/haptics/VibrationPlugin");
        jmethodID getInstance =
            cls ? env->GetStaticMethodID(cls, "getInstance", "()Lorg/racegame/haptics/VibrationPlugin;") : nullptr;
        if (getInstance) plugin = env->NewGlobalRef(env->CallStaticObjectMethod(cls, getInstance));
        if (cls) vibrate = env->GetMethodID(cls, "Vibrate", "(II)V");
        if (jclass log = env->FindClass("org/racegame/engine/DesktopLog")) {
            desktopLog = static_cast<jclass>(env->NewGlobalRef(log));
            take = env->GetStaticMethodID(desktopLog, "take", "()Ljava/lang/String;");
        }
        if (env->ExceptionCheck() || !plugin || !vibrate || !take) {
            env->ExceptionClear();
            throw std::runtime_error("plain JNI: the desktop classes are missing");
        }
    }
    /// The queued lines, dropped.
    void drain() {
        if (jobject text = env->CallStaticObjectMethod(desktopLog, take)) env->DeleteLocalRef(text);
    }
};

PlainJni& plain() {
    static PlainJni j;
    return j;
}

void BM_VibrateHeavyPlain(benchmark::State& state) {
    auto& j = plain();
    for (auto _ : state) {
        j.env->CallVoidMethod(j.plugin, j.vibrate, 50, 255);
        if (j.env->ExceptionCheck()) {
            j.env->ExceptionClear();
            state.SkipWithError("Vibrate threw");
        }
        state.PauseTiming();
        j.drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VibrateHeavyPlain)->Name("VibrateHeavy/plain_jni");

void BM_FrameDrainEmptyPlain(benchmark::State& state) {
    auto& j = plain();
    j.drain();
    for (auto _ : state) {
        jobject text = j.env->CallStaticObjectMethod(j.desktopLog, j.take);
        if (j.env->ExceptionCheck() || text) state.SkipWithError("the log was not empty");
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FrameDrainEmptyPlain)->Name("FrameDrainEmpty/plain_jni");

}  // namespace

BENCHMARK_MAIN();
