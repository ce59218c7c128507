/*
 * Parses the race scene's JSON once, on first use, and turns its physics rates per second into
 * whole substeps per kStep tick.
 */
#include "RaceSettings.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "TrafficLayout.h"

namespace bench {

const RaceSettings& raceSettings() {
    static const RaceSettings settings = [] {
        const char* env = std::getenv("RACE_CONTENT_DIR");
        const std::string dir = env && *env ? env : RACE_DEFAULT_CONTENT_DIR;
        std::ifstream in(dir + "/scenes/race.json");
        // With exceptions off, a missing or malformed file gives a discarded value, which the
        // object check below rejects.
        const auto doc = nlohmann::json::parse(in, nullptr, false);
        if (!doc.is_object()) throw std::runtime_error("cannot read " + dir + "/scenes/race.json");
        RaceSettings s;
        s.scene = doc.value("settings", nlohmann::json::object());
        const auto p = s.scene.value("physics", nlohmann::json::object());
        const double rate = p.value("substepRate", 0.0);
        // Rounds up, so a rate of 120 gives 2.4 and thus 3 substeps; the 1e-6 keeps 150 at 3
        // despite floating-point error.
        s.substeps = std::max(1, static_cast<int>(std::ceil(kStep * rate - 1e-6)));
        const double rest = p.value("restSubstepRate", rate);
        // A negative rest rate, like an absent one, means the normal rate.
        s.restSubsteps = std::max(1, static_cast<int>(std::ceil(kStep * (rest < 0 ? rate : rest) - 1e-6)));
        s.iterations = p.value("solverIterations", 10);
        s.continuous = p.value("continuousCollision", true);
        s.continuousThickness = p.value("continuousThickness", 0.0f);
        return s;
    }();
    return settings;
}

}  // namespace bench
