#pragma once
// Shared helpers for tests: a fresh engine with the test's content folders, fixture paths,
// stepping helpers and the angle between two rotations.
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace test {

/// A frame of a 60 Hz screen, the frame time most tests run at.
inline constexpr double kDt = 1.0 / 60.0;
/// A frame as long as the fixed physics step: one physics tick per frame.
inline constexpr double kStepDt = 0.02;

/// Folder of the game's content (from RACE_CONTENT_DIR, else "content").
std::string contentDir();
/// Folder of small scene files for tests (from RACE_FIXTURES_DIR, else "tests/fixtures").
std::string fixturesDir();
/// A new empty folder under the system's temporary folder, removed by the caller if wanted.
std::string makeTempDir(const std::string& prefix);

/// An engine whose content folder is the fixtures folder, quiet on stderr.
std::unique_ptr<eng::Engine> makeEngine(const std::string& contentDir = fixturesDir(), uint32_t seed = 1);

/// Runs frames until the game clock has advanced by `seconds` (fixed frame time dt).
void advance(eng::Engine& engine, double seconds, double dt = 0.02);

/// Angle in degrees between two rotations.
float angleBetween(const eng::Quat& a, const eng::Quat& b);

}  // namespace test
