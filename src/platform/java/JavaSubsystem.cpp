/*
 * Attaches the engine's log to the Java runtime for its own lifetime and, on each render, drains
 * the queued Java lines into the log with a prefix.
 */
#include "platform/java/JavaSubsystem.h"

#include "platform/core/Engine.h"
#include "platform/java/JavaRuntime.h"

namespace eng {

JavaSubsystem::JavaSubsystem(Engine& engine) : engine_(engine) { JavaRuntime::instance().attachLog(engine.log()); }

JavaSubsystem::~JavaSubsystem() { JavaRuntime::instance().detachLog(engine_.log()); }

void JavaSubsystem::onRender(Engine& engine) {
    for (const std::string& line : JavaRuntime::instance().takeDesktopLines()) engine.log().info("Java: " + line);
}

}  // namespace eng
