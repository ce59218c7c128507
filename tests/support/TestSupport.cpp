/*
 * Builds quiet engines, steps them by whole frames and finds the test folders, relative to the
 * working directory unless the environment names others.
 */
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace test {

static std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

std::string contentDir() { return envOr("RACE_CONTENT_DIR", "content"); }
std::string fixturesDir() { return envOr("RACE_FIXTURES_DIR", "tests/fixtures"); }

std::string makeTempDir(const std::string& prefix) {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / (prefix + "-" + std::to_string(rd()));
        // create_directory returns false for a name already taken, so the loop draws another
        // number.
        if (std::filesystem::create_directory(p)) return p.string();
    }
}

std::unique_ptr<eng::Engine> makeEngine(const std::string& dir, uint32_t seed) {
    eng::EngineConfig cfg;
    cfg.contentDir = dir;
    cfg.seed = seed;
    cfg.logToStderr = false;
    return std::make_unique<eng::Engine>(cfg);
}

void advance(eng::Engine& engine, double seconds, double dt) {
    // The nanosecond of slack keeps rounding in the clock from costing an extra frame.
    double end = engine.time().time() + seconds - 1e-9;
    while (engine.time().time() < end) engine.frame(dt);
}

float angleBetween(const eng::Quat& a, const eng::Quat& b) {
    // q and -q are the same rotation, hence abs; the min below keeps acos from NaN when rounding
    // lifts the dot above 1.
    float d = std::abs(glm::dot(a, b));
    return 2.0f * std::acos(std::min(1.0f, d)) * eng::math::kRad2Deg;
}

}  // namespace test
