#pragma once
// How the program joins the input library: no component classes, one subsystem (which also
// installs the UI's pointer routing). Install it before the other subsystems so that its input
// step runs first in the frame.

namespace eng {
class Engine;
class Input;

/// Adds the UI subsystem (unless present) and the Input subsystem; headless runs take injected
/// events only and ignore SDL's window focus.
Input& installInput(Engine& engine, bool headless);
}  // namespace eng
