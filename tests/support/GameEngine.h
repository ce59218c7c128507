#pragma once
// An engine wired like the program's, for the tests of the game and the program (they link the
// program's library): every library registered, every subsystem installed, headless and drawing
// nothing. The engine has no data folder, so its settings store is a fresh one in memory.
#include <cstdint>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "support/TestSupport.h"

namespace test {

/// The program's options as the tests run it: headless and drawing nothing.
inline app::Options headlessOptions() {
    app::Options o;
    o.headless = true;
    o.noRender = true;
    return o;
}

/// A program-like engine over a content folder, its subsystems installed for `options`.
inline std::unique_ptr<eng::Engine> makeGameEngine(const std::string& dir, uint32_t seed = 1,
                                                   const app::Options& options = headlessOptions()) {
    auto e = makeEngine(dir, seed);
    app::registerAllTypes(e->types());
    app::installSubsystems(*e, options);
    return e;
}

}  // namespace test
