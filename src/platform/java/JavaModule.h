#pragma once
// The Java bridge's entry for the program.

namespace eng {
class Engine;
/// Configures the Java runtime (class path, JVM library: build defaults, overridable by the
/// environment) and links it to the engine's log. The JVM itself starts when Java is first needed.
void installJava(Engine& engine);
}  // namespace eng
