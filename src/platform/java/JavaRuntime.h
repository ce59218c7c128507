#pragma once
// The process-wide way into Java. On Android it uses the JNI environment and the activity that
// SDL2 hands over. On a desktop it starts one embedded JVM the first time Java is needed, when a
// class path is configured; with no JVM or no class path it logs "unavailable" once and every
// Java call is a no-op. Only one JVM can exist per process, so this is a singleton.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/java/JavaClass.h"

namespace eng {

struct JavaOptions {
    /// Class path of the embedded JVM (desktop); empty leaves Java unavailable.
    std::string classPath;
    /// The libjvm shared library to load (desktop).
    std::string jvmLibrary;
    /// Further JVM options ("-Xmx64m").
    std::vector<std::string> vmOptions;
};

class JavaRuntime {
public:
    /// The player class: it publishes the running activity as its static field "currentActivity".
    static constexpr const char* kPlayerClass = "org.racegame.engine.GamePlayer";

    /// The one runtime of the process.
    static JavaRuntime& instance();

    /// The class path and JVM library found by the build, overridden by the environment
    /// variables RACE_JAVA_CLASSPATH and RACE_JVM_LIBRARY.
    static JavaOptions defaultOptions();

    /// Sets how the JVM will be started. Ignored (with a debug line) once it runs; before that it
    /// also forgets an earlier "unavailable" verdict.
    void configure(JavaOptions options);
    const JavaOptions& options() const { return options_; }

    /// Routes the bridge's lines (and the static game layers' lines) to this log.
    void attachLog(Log& log);
    /// Stops using the log if it is the attached one.
    void detachLog(const Log& log);
    /// Writes a line to the attached log (stderr when there is none).
    void write(LogLevel level, std::string_view text);

    /// Whether Java can be called; on a desktop the first call starts the JVM.
    bool available();
    /// Whether a JVM is running in this process (never starts one).
    bool started() const;
    /// True when a Java exception is pending on this thread (the bridge must never leave one).
    bool exceptionPending();

    /// The Android activity that SDL2 runs (the desktop player's stand-in on a desktop).
    JavaObject activity();
    /// Lines that the desktop's Java stand-ins queued for the log (empty when none or not started).
    std::vector<std::string> takeDesktopLines();

    /// Bridge use: a failure line, written once per distinct text.
    void reportFailure(const std::string& text);

private:
    JavaRuntime() = default;
    bool start();

    JavaOptions options_;
    Log* log_ = nullptr;
    bool triedStart_ = false;
    bool unavailable_ = false;
    std::vector<std::string> reported_;
};

}  // namespace eng
