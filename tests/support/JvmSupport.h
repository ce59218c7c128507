#pragma once
// The embedded JVM as the Java tests start it, and what the desktop plug-ins record, for the tests
// that link the Java bridge.
#include <string>
#include <vector>

#include "platform/java/JavaClass.h"
#include "platform/java/JavaRuntime.h"

namespace test {

/// Configures the JVM to check every JNI call (a misuse is fatal); true when Java is available.
inline bool startCheckedJvm() {
    eng::JavaOptions options = eng::JavaRuntime::defaultOptions();
    options.vmOptions.push_back("-Xcheck:jni");
    eng::JavaRuntime::instance().configure(options);
    return eng::JavaRuntime::instance().available();
}

/// The calls a desktop plug-in class has recorded, oldest first.
inline std::vector<std::string> pluginCalls(const std::string& pluginClass) {
    eng::JavaObject list = eng::JavaClass(pluginClass).callStaticObject("calls");
    std::vector<std::string> out;
    const int n = list.callInt("size").value_or(-1);
    for (int i = 0; i < n; ++i) out.push_back(list.callObject("get", {i}).text().value_or("?"));
    return out;
}

/// Forgets a desktop plug-in's recorded calls and the lines the desktop classes printed.
inline void clearPluginCalls(const std::string& pluginClass) {
    eng::JavaClass(pluginClass).callStatic("clearCalls");
    eng::JavaRuntime::instance().takeDesktopLines();
}

}  // namespace test
