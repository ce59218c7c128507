/*
 * Builds the engine world for the throws and sums up their results. makeWorld reads the race
 * scene's settings, installs physics with them, then animation and rendering, and lays the ground;
 * addRunner puts a runner at the origin of such a world. strongestForce scans the same content
 * directory for the force to throw with, and report turns the finished tally into benchmark
 * counters.
 */
#include "ThrowWorld.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/Registration.h"
#include "platform/anim/AnimModule.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderModule.h"
#include "platform/scene/AssetStore.h"
#include "support/BenchGame.h"

namespace bench {

float strongestForce() {
    // Stays 0 when no car with a numeric force is found.
    float best = 0;
    for (const char* dir : {"templates", "scenes"}) {
        std::filesystem::path p = std::filesystem::path(contentDir()) / dir;
        if (!std::filesystem::exists(p)) continue;
        for (const auto& f : std::filesystem::directory_iterator(p)) {
            if (f.path().extension() != ".json") continue;
            std::ifstream in(f.path());
            // With exceptions off, malformed JSON comes back as a discarded value, which
            // is_object() rejects, so a broken file is skipped.
            auto doc = nlohmann::json::parse(in, nullptr, false);
            if (!doc.is_object() || !doc.contains("objects")) continue;
            for (const auto& o : doc["objects"])
                if (o.contains("components"))
                    for (const auto& c : o["components"])
                        if (c.value("type", "") == "Car" && c.contains("Force") && c["Force"].is_number())
                            best = std::max(best, c["Force"].get<float>());
        }
    }
    return best;
}

std::unique_ptr<eng::Engine> makeWorld(Settings settings) {
    eng::EngineConfig cfg;
    cfg.contentDir = contentDir();
    cfg.logToStderr = false;
    auto e = std::make_unique<eng::Engine>(cfg);
    app::registerAllTypes(e->types());
    // The race scene's simulation settings, which are what a thrown runner meets in a race.
    std::ifstream race(std::filesystem::path(contentDir()) / "scenes" / "race.json");
    const auto scene = nlohmann::json::parse(race, nullptr, false);
    // A scene that is missing or does not parse gives empty settings here instead of an error.
    auto world = scene.is_object() ? scene.value("settings", nlohmann::json::object()) : nlohmann::json::object();
    // update() replaces these four keys and keeps the scene's other physics settings. heldUpright
    // takes the race settings unchanged.
    if (settings == Settings::bulletDefaults)
        world["physics"].update(
            {{"substepRate", 0}, {"restSubstepRate", 0}, {"solverIterations", 10}, {"continuousCollision", false}});
    eng::installPhysics(*e).onSceneLoaded(*e, world);
    eng::installAnimation(*e);
    eng::installRenderer(*e, true, true);
    eng::GameObject& ground = e->createObject("Ground");
    // The box is 1 high, so its top lies at -0.5 + 0.5 = 0.
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<eng::BoxCollider>().size = {kGroundSize, 1, kGroundSize};
    return e;
}

eng::GameObject& addRunner(eng::Engine& e) {
    return e.instantiate(e.assets().templateRoot("templates/runner.json"), eng::Vec3(0.0f), eng::math::kIdentity);
}

void ThrowTally::report(benchmark::State& state, int throws, float force) const {
    state.counters["throws"] = throws;
    state.counters["force"] = force;
    state.counters["nonFinite"] = static_cast<double>(nonFinite);
    state.counters["stretched"] = static_cast<double>(stretched);
    state.counters["throughGround"] = static_cast<double>(throughGround);
    state.counters["maxSink"] = maxSink;
    state.counters["maxRestingSink"] = maxRestingSink;
    state.counters["notAtRest"] = static_cast<double>(notAtRest);
    state.counters["maxStretch"] = maxStretch;
    // The mean covers the throws that came to rest: with 1000 throws and 40 not at rest, restSum
    // is divided by 960. If none rested it is 0, which avoids dividing by zero.
    state.counters["meanRestSeconds"] = throws > notAtRest ? restSum / static_cast<double>(throws - notAtRest) : 0;
    state.counters["maxRestSeconds"] = restMax;
}

}  // namespace bench
