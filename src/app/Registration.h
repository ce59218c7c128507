#pragma once
// Wires a fresh engine for the game: every library's component classes and every subsystem.
#include "app/Options.h"

namespace eng {
class Engine;
class TypeRegistry;
}  // namespace eng

namespace app {

/// Registers the component classes of every engine and game library.
void registerAllTypes(eng::TypeRegistry& registry);
/// Adds the engine's subsystems (physics, animation, input, audio, rendering) for these options.
void installSubsystems(eng::Engine& engine, const Options& options);

}  // namespace app
