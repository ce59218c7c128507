/*
 * Returns the engine's existing Input, or installs the UI first, since Input is constructed with
 * it, and then adds Input.
 */
#include "platform/input/InputModule.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

namespace eng {

Input& installInput(Engine& engine, bool headless) {
    if (auto* in = engine.findSubsystem<Input>()) return *in;
    UiSystem& ui = UiSystem::install(engine);
    return engine.addSubsystem<Input>(engine, ui, headless);
}

}  // namespace eng
