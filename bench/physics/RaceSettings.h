#pragma once
// The physics settings of the race scene as the content states them, so that the benchmarks
// run the engine and the plain Bullet peer "configured like the race" from the same numbers.
#include <nlohmann/json.hpp>

namespace bench {

struct RaceSettings {
    /// The scene's "physics" settings object, as the engine's world takes it.
    nlohmann::json scene;
    /// Substeps of one 0.02 s step, solver iterations, continuous collision for bodies that ask.
    int substeps = 1;
    /// Substeps of a step in which nothing that physics moves on its own is awake (the scene's rest
    /// rate): what the race's world takes while its runners are animated.
    int restSubsteps = 1;
    int iterations = 10;
    bool continuous = true;
    float continuousThickness = 0.0f;
};

/// Reads content/scenes/race.json ($RACE_CONTENT_DIR overrides the content folder).
const RaceSettings& raceSettings();

}  // namespace bench
