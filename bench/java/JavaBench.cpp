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

// The JVM the bridge started, reached with plain JNI.
struct PlainJni {
    JNIEnv* env = nullptr;
    jclass pluginClass = nullptr;
    jobject plugin = nullptr;
    jmethodID vibrate = nullptr;
    jmethodID clearCalls = nullptr;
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
        if (jclass cls = env->FindClass("org/racegame/haptics/VibrationPlugin")) {
            pluginClass = static_cast<jclass>(env->NewGlobalRef(cls));
            jmethodID getInstance =
                env->GetStaticMethodID(cls, "getInstance", "()Lorg/racegame/haptics/VibrationPlugin;");
            if (getInstance) plugin = env->NewGlobalRef(env->CallStaticObjectMethod(cls, getInstance));
            vibrate = env->GetMethodID(cls, "Vibrate", "(II)V");
            clearCalls = env->GetStaticMethodID(cls, "clearCalls", "()V");
        }
        if (jclass log = env->FindClass("org/racegame/engine/DesktopLog")) {
            desktopLog = static_cast<jclass>(env->NewGlobalRef(log));
            take = env->GetStaticMethodID(desktopLog, "take", "()Ljava/lang/String;");
        }
        if (env->ExceptionCheck() || !plugin || !vibrate || !clearCalls || !take) {
            env->ExceptionClear();
            throw std::runtime_error("plain JNI: the desktop classes are missing");
        }
    }

    /// Drops the queued log lines and the plug-in's record of calls (it would fill the JVM's heap).
    void forget() {
        if (jobject text = env->CallStaticObjectMethod(desktopLog, take)) env->DeleteLocalRef(text);
        env->CallStaticVoidMethod(pluginClass, clearCalls);
    }
};

PlainJni& plain() {
    static PlainJni j;
    return j;
}

// Vibrations between two clean-ups, outside the timing.
constexpr int64_t kForgetEvery = 1024;

void forgetNowAndThen(benchmark::State& state, int64_t& n) {
    if (++n % kForgetEvery != 0) return;
    state.PauseTiming();
    plain().forget();
    state.ResumeTiming();
}

void BM_VibrateHeavy(benchmark::State& state) {
    plain().forget();
    int64_t n = 0;
    for (auto _ : state) {
        game::HapticFeedback::Vibrate(game::UIFeedbackType::ImpactHeavy);
        forgetNowAndThen(state, n);
    }
}
BENCHMARK(BM_VibrateHeavy)->Name("VibrateHeavy/engine");

void BM_VibrateHeavyPlain(benchmark::State& state) {
    auto& j = plain();
    j.forget();
    int64_t n = 0;
    for (auto _ : state) {
        j.env->CallVoidMethod(j.plugin, j.vibrate, 50, 255);
        if (j.env->ExceptionCheck()) {
            j.env->ExceptionClear();
            state.SkipWithError("Vibrate threw");
            break;
        }
        forgetNowAndThen(state, n);
    }
}
BENCHMARK(BM_VibrateHeavyPlain)->Name("VibrateHeavy/plain_jni");

void BM_FrameDrainEmpty(benchmark::State& state) {
    plain().forget();
    for (auto _ : state) benchmark::DoNotOptimize(eng::JavaRuntime::instance().takeDesktopLines());
}
BENCHMARK(BM_FrameDrainEmpty)->Name("FrameDrainEmpty/engine");

void BM_FrameDrainEmptyPlain(benchmark::State& state) {
    auto& j = plain();
    j.forget();
    for (auto _ : state) {
        jobject text = j.env->CallStaticObjectMethod(j.desktopLog, j.take);
        if (j.env->ExceptionCheck() || text) {
            state.SkipWithError("the log was not empty");
            break;
        }
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FrameDrainEmptyPlain)->Name("FrameDrainEmpty/plain_jni");

}  // namespace

BENCHMARK_MAIN();
