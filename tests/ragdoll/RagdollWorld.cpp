/*
 * Builds a complete engine for a test and fills its scene on demand from fixture files, the runner
 * template or a hand-wired race controller. The constructor registers the game's types and
 * installs the subsystems, so the adding methods can rely on both. Objects added this way belong
 * to the one engine held here, and run() then moves that engine's clock forward.
 */
#include "ragdoll/RagdollWorld.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/Registration.h"
#include "platform/anim/AnimModule.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/InputModule.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/render/RenderModule.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/SceneLoader.h"
#include "support/TestSupport.h"

namespace test {

RagdollWorld::RagdollWorld() : e_(makeEngine(contentDir())) {
    app::registerAllTypes(e_->types());
    eng::installInput(*e_, true);
    // The simulation settings of the scenes that hold runners (the impact scene shares the race's).
    std::ifstream scene(contentDir() + "/scenes/impact.json");
    // A file without a "settings" key yields an empty object, while a missing or malformed file
    // makes the parse throw, so construction fails at once.
    eng::installPhysics(*e_).onSceneLoaded(*e_,
                                           nlohmann::json::parse(scene).value("settings", nlohmann::json::object()));
    eng::installAnimation(*e_);
    eng::installRenderer(*e_, true, true);  // the runner's meshes and materials; nothing drawn
    eng::installAudio(*e_, eng::AudioOutput::Silent);
}

// The static pointer outlives this world. It is cleared before the engine member is destroyed, so
// a later test cannot reach a controller from an earlier one.
RagdollWorld::~RagdollWorld() { game::GameManager::_instance = nullptr; }

void RagdollWorld::addFixture(const std::string& fixtureFile) {
    std::ifstream in(fixturesDir() + "/" + fixtureFile);
    // Reports the file by name; otherwise the empty text would surface only as a JSON parse error.
    if (!in) throw std::runtime_error("missing fixture " + fixtureFile);
    std::stringstream text;
    text << in.rdbuf();
    auto built = eng::SceneLoader::buildJson(*e_, nlohmann::json::parse(text.str()), fixtureFile, false);
    // Each subsystem takes the fixture's settings before its objects join the scene, after those
    // the constructor applied to physics.
    for (const auto& s : e_->subsystems()) s->onSceneLoaded(*e_, built.settings);
    e_->addToScene(built.objects);
}

eng::GameObject& RagdollWorld::addRunner(const eng::Vec3& position, const eng::Quat& rotation) {
    return e_->instantiate(e_->assets().templateRoot("templates/runner.json"), position, rotation);
}

game::GameManager& RagdollWorld::addRaceController() {
    eng::GameObject& o = e_->createObject("GameManager");
    auto& source = o.addComponent<eng::AudioSource>();
    auto& gm = o.addComponent<game::GameManager>();
    // Disabled before another frame runs, as only the two sound fields below get wired.
    gm.setEnabled(false);
    gm.Aud_Src = &source;
    gm.Aud_HitSound = e_->assets().load<eng::AudioClip>("audio/hit.wav");
    return gm;
}

// Const still allows this, because a const unique_ptr gives mutable access to its engine.
void RagdollWorld::run(double seconds, double dt) const { advance(*e_, seconds, dt); }

}  // namespace test
