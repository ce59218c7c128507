/*
 * Finds or starts the process's one JVM and keeps the state that decides whether Java can be used.
 * available() is the gate: jni::env() passes through it, so the first Java call runs start(), and
 * a failed start is remembered until configure() clears it. start() stores the machine in
 * jni::vm(), which started() reads. Options therefore have to be set before the first Java call.
 * Log lines go to the attached log, or to stderr without one.
 */
#include "platform/java/JavaRuntime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/java/JniSupport.h"

#ifdef __ANDROID__
#include <SDL_system.h>
#else
#include <dlfcn.h>
#endif

#ifndef RACE_JAVA_DEFAULT_CLASSPATH
#define RACE_JAVA_DEFAULT_CLASSPATH ""
#endif
#ifndef RACE_JVM_LIBRARY
#define RACE_JVM_LIBRARY ""
#endif

namespace eng {

namespace {

// The desktop stand-ins queue their log lines here (see DesktopLog.java).
constexpr const char* kDesktopLogClass = "org.racegame.engine.DesktopLog";

std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string(fallback);
}

#ifndef __ANDROID__
using GetCreatedVMs = jint (*)(JavaVM**, jsize, jsize*);
using CreateVM = jint (*)(JavaVM**, void**, void*);

void markExiting() { jni::exiting() = true; }
#endif

}  // namespace

JavaRuntime& JavaRuntime::instance() {
    static JavaRuntime runtime;
    return runtime;
}

JavaOptions JavaRuntime::defaultOptions() {
    JavaOptions o;
    o.classPath = envOr("RACE_JAVA_CLASSPATH", RACE_JAVA_DEFAULT_CLASSPATH);
    o.jvmLibrary = envOr("RACE_JVM_LIBRARY", RACE_JVM_LIBRARY);
    return o;
}

void JavaRuntime::configure(JavaOptions options) {
    if (started()) {
        write(LogLevel::Debug, "Java: the JVM runs already; its options stay as they are");
        return;
    }
    options_ = std::move(options);
    // Both flags must be cleared together: available() returns false on either one, so a leftover
    // would block the retry with the new options.
    triedStart_ = false;
    unavailable_ = false;
}

void JavaRuntime::attachLog(Log& log) { log_ = &log; }

void JavaRuntime::detachLog(const Log& log) {
    // Compares addresses, so an engine that goes away leaves another engine's newer log attached.
    if (log_ == &log) log_ = nullptr;
}

void JavaRuntime::write(LogLevel level, std::string_view text) {
    if (log_) {
        log_->write(level, text);
    } else if (level >= LogLevel::Info) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
}

void JavaRuntime::reportFailure(const std::string& text) {
    // The whole text is the key, so the same call failing with a different exception message is
    // logged again.
    if (std::find(reported_.begin(), reported_.end(), text) != reported_.end()) return;
    reported_.push_back(text);
    write(LogLevel::Warning, text);
}

bool JavaRuntime::started() const { return jni::vm() != nullptr; }

bool JavaRuntime::available() {
    if (started()) return true;
    if (unavailable_) return false;
    if (!triedStart_) {
        // Set before start() runs, so a nested call made while no machine is stored yet gets false
        // and not a second start.
        triedStart_ = true;
        if (start()) return true;
    }
    return false;
}

#ifdef __ANDROID__

bool JavaRuntime::start() {
    // SDL's activity has already made the JVM; this thread is attached by SDL.
    JNIEnv* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    // The machine has to be stored before the player class is looked up below, since that look-up
    // calls jni::env(), which would otherwise report Java as not ready.
    if (!env || env->GetJavaVM(&jni::vm()) != JNI_OK) {
        jni::vm() = nullptr;
        unavailable_ = true;
        write(LogLevel::Warning, "Java: unavailable (no JNI environment from SDL)");
        return false;
    }
    // Publish SDL's activity on the player class unless the activity did so itself.
    JavaClass player(JavaRuntime::kPlayerClass);
    JavaObject current = player.getStaticObject("currentActivity");
    if (player && !current) {
        jni::LocalFrame frame(env, 8);
        jobject activity = static_cast<jobject>(SDL_AndroidGetActivity());
        jclass cls = static_cast<jclass>(player.object().ref()->ref);
        jfieldID field = env->GetStaticFieldID(cls, "currentActivity", "Landroid/app/Activity;");
        if (field && activity) env->SetStaticObjectField(cls, field, activity);
        // A failed field look-up leaves field null and an exception pending; this clears and logs
        // it, and start() still succeeds.
        jni::failed(env, "publishing the activity");
    }
    return true;
}

JavaObject JavaRuntime::activity() {
    JNIEnv* env = jni::env();
    if (!env) return {};
    jni::LocalFrame frame(env, 4);
    return JavaObject(jni::global(env, static_cast<jobject>(SDL_AndroidGetActivity())));
}

#else

bool JavaRuntime::start() {
    auto fail = [this](const std::string& why) {
        unavailable_ = true;
        write(LogLevel::Warning, "Java: unavailable (" + why + ")");
        return false;
    };
    if (options_.classPath.empty()) return fail("no class path configured");
    if (options_.jvmLibrary.empty()) return fail("no JVM library configured");
    // The library stays loaded for the rest of the process, as the JVM does.
    void* lib = dlopen(options_.jvmLibrary.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        const char* why = dlerror();
        return fail("cannot load '" + options_.jvmLibrary + "': " + (why ? why : "unknown error"));
    }
    auto getCreated = reinterpret_cast<GetCreatedVMs>(dlsym(lib, "JNI_GetCreatedJavaVMs"));
    auto create = reinterpret_cast<CreateVM>(dlsym(lib, "JNI_CreateJavaVM"));
    if (!getCreated || !create) {
        dlerror();
        dlclose(lib);
        return fail("'" + options_.jvmLibrary + "' is not a JVM library");
    }

    // Only one JVM can live in a process: join one that somebody else made.
    JavaVM* existing = nullptr;
    jsize count = 0;
    // A joined machine keeps its own class path and options; the configured ones are not applied
    // to it.
    if (getCreated(&existing, 1, &count) == JNI_OK && count > 0) {
        jni::vm() = existing;
        // Exit handlers and static destructors run in reverse order of registration, so handles in
        // statics built before this point see the flag and skip JNI.
        std::atexit(markExiting);
        write(LogLevel::Info, "Java: joined the running JVM");
        return true;
    }

    // vmOptions below points into these strings, so the list must be complete before the pointers
    // are taken and must outlive the create call.
    std::vector<std::string> texts = {"-Djava.class.path=" + options_.classPath,
                                      "-Djava.awt.headless=true",
                                      "-Xrs",  // leave SIGINT/SIGTERM/SIGQUIT to the program
                                      "-XX:-UsePerfData",
                                      "-XX:+UseSerialGC",
                                      "-XX:TieredStopAtLevel=1",
                                      "-Xmx64m"};
    // Caller options come last, where a repeated setting wins: an added -Xmx128m overrides the 64
    // MB above.
    texts.insert(texts.end(), options_.vmOptions.begin(), options_.vmOptions.end());
    std::vector<JavaVMOption> vmOptions(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        vmOptions[i].optionString = texts[i].data();
        vmOptions[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the JVM does not know makes the start fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* machine = nullptr;
    void* env = nullptr;
    const jint rc = create(&machine, &env, &args);
    if (rc != JNI_OK || !machine) return fail("JNI_CreateJavaVM returned " + std::to_string(rc));
    jni::vm() = machine;
    std::atexit(markExiting);
    write(LogLevel::Info, "Java: started the JVM");
    return true;
}

JavaObject JavaRuntime::activity() { return JavaClass(kPlayerClass).getStaticObject("currentActivity"); }

#endif

bool JavaRuntime::exceptionPending() {
    // Tested first because jni::env() could start the JVM just to answer the question.
    if (!started()) return false;
    JNIEnv* env = jni::env();
    return env && env->ExceptionCheck();
}

std::vector<std::string> JavaRuntime::takeDesktopLines() {
    std::vector<std::string> lines;
    if (!started()) return lines;
    JNIEnv* env = jni::env();
    if (!env) return lines;
    static std::shared_ptr<JniRef> desktopLog;
    static bool looked = false;
    if (!looked) {
        // One look-up per process, and a quiet one: a missing log class only means there are no
        // lines to copy.
        looked = true;
        desktopLog = jni::findClass(env, kDesktopLogClass, true);
    }
    if (!desktopLog) return lines;
    JavaObject text(jni::invoke(desktopLog->ref, true, "take", {}).object);
    if (!text) return lines;
    // Splits at line ends: "a\n\nb\n" gives "a", an empty line and "b", with nothing after the
    // last line end.
    std::istringstream in(text.text().value_or(""));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace eng
