#pragma once
// What the ragdoll benchmarks throw runners in: an engine with the race scene's physics settings
// (or Bullet's defaults laid over them) on a wide ground, the runner template, and the strongest
// car force of the content.
#include <memory>

#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"

namespace bench {

inline constexpr float kStretchBound = 0.05f;  // units; the runner is about 1 unit tall
inline constexpr float kSinkBound = 0.02f;     // units below the ground top; the thinnest limb is 0.052 across
inline constexpr double kDt = 1.0 / 60.0;
inline constexpr float kGroundSize = 200;  // the ground box is kGroundSize x 1 x kGroundSize, its top at y = 0

/// What the world runs: the race scene's physics settings, or those with Bullet's defaults laid
/// over them (one step per 0.02 s tick, 10 solver iterations, no sweeps), to show what the throws
/// would keep at the cost of a plain Bullet world. heldUpright: the race's settings with the
/// runner's root held upright every frame, as the race's runners are (RotationFix; the caller
/// adds it).
enum class Settings { race, bulletDefaults, heldUpright };

/// The largest Force of any Car in the content's templates and scenes.
float strongestForce();
std::unique_ptr<eng::Engine> makeWorld(Settings settings = Settings::race);
eng::GameObject& addRunner(eng::Engine& e);

/// What a series of throws counts against the ragdoll goals.
struct ThrowTally {
    long nonFinite = 0, stretched = 0, throughGround = 0, notAtRest = 0;
    double maxStretch = 0, maxSink = 0, maxRestingSink = 0, restSum = 0, restMax = 0;
    /// Sets the benchmark's counters, with the throws' number and force.
    void report(benchmark::State& state, int throws, float force) const;
};

}  // namespace bench
