/*
 * Sets the default options only while no JVM runs, then adds the subsystem that links Java to the
 * engine.
 */
#include "platform/java/JavaModule.h"

#include "platform/core/Engine.h"
#include "platform/java/JavaRuntime.h"
#include "platform/java/JavaSubsystem.h"

namespace eng {

void installJava(Engine& engine) {
    JavaRuntime& runtime = JavaRuntime::instance();
    if (!runtime.started()) runtime.configure(JavaRuntime::defaultOptions());
    engine.addSubsystem<JavaSubsystem>(engine);
}

}  // namespace eng
