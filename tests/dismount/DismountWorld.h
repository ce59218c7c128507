#pragma once
// An engine with the libraries the dismount mode runs on: physics, animation, input (headless,
// injected events only), the UI and the renderer's components and loaders (drawing nothing).
#include <memory>
#include <string>

#include "platform/core/Engine.h"

namespace test {

std::unique_ptr<eng::Engine> makeDismountEngine(const std::string& contentDir);

}  // namespace test
