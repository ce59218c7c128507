// The state hash on the game's race scene: equal for equal states, and changed by a change to any
// of what it covers (a rigid body's pose or velocity, the clock, the generator, a runner's field).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/Options.h"
#include "app/Registration.h"
#include "app/StateHash.h"
#include "platform/core/Engine.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "ragdoll/RagdollHelper.h"
#include "runners/AIPlayer.h"
#include "runners/Player.h"
#include "support/TestSupport.h"

namespace {

// Builds the race scene without a window or drawing, runs half a second of 60 Hz frames so there
// is a live world to hash, then applies small changes to it one after another. Types are
// registered and subsystems installed before the build list and scene load, because the scene is
// built from them. The helpers pick a live component or body out of the running engine, and the
// test hashes the whole engine after each change to it. Changes are never undone, so each hash is
// compared with the one just before it.
class StateHashRace : public ::testing::Test {
protected:
    void SetUp() override {
        engine = test::makeEngine(test::contentDir(), 3);
        app::Options options;
        options.headless = true;
        options.noRender = true;
        options.dataDir = dataDir;
        app::registerAllTypes(engine->types());
        app::installSubsystems(*engine, options);
        engine->scenes().loadBuildList();
        ASSERT_TRUE(engine->scenes().loadNow("2"));
        engine->runFrames(30, 1.0 / 60.0);  // the race has started: runners placed, cars about
    }
    // The engine goes first, because it was given this directory and may still have files open in
    // it.
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(dataDir);
    }
    // Searches afresh on each call and skips components already marked destroyed. A missing type
    // throws, so the test fails there instead of using a dangling reference.
    template <class T>
    T& first() {
        for (eng::Component* c : engine->components())
            if (auto* t = dynamic_cast<T*>(c); t && !t->destroyed()) return *t;
        throw std::runtime_error("no such component");
    }
    /// A body in the world; the runners' bodies are kinematic while they run, so it is made dynamic.
    eng::RigidBody& body() {
        for (eng::Component* c : engine->components())
            if (auto* b = dynamic_cast<eng::RigidBody*>(c); b && b->isActiveAndEnabled()) {
                b->setKinematic(false);
                return *b;
            }
        throw std::runtime_error("no body");
    }

    std::string dataDir = test::makeTempDir("replay-hash");
    std::unique_ptr<eng::Engine> engine;
};

TEST_F(StateHashRace, EqualStatesHashEquallyAndEachPartOfTheStateChangesTheHash) {
    app::StateHash hash(*engine);
    // Fetched before the first hash, since body() switches the body to dynamic and that change
    // would otherwise be counted in the first row.
    eng::RigidBody& b = body();
    const uint64_t before = hash.compute();
    // Hashing twice with nothing in between shows that computing the hash does not itself disturb
    // the state.
    EXPECT_EQ(hash.compute(), before);
    const struct {
        const char* what;
        std::function<void()> change;
    } rows[] = {
        {"the generator draws", [&] { engine->random().next(); }},
        {"the clock's time scale", [&] { engine->time().setTimeScale(0.5f); }},
        {"a body's position", [&] { b.setPosition(b.position() + eng::Vec3(0, 0.01f, 0)); }},
        {"a body's velocity", [&] { b.setVelocity(b.velocity() + eng::Vec3(0.5f, 0, 0)); }},
        {"a body's spin", [&] { b.setAngularVelocity(b.angularVelocity() + eng::Vec3(0, 0.5f, 0)); }},
        {"the player's speed", [&] { first<game::Player>().speed += 0.25f; }},
        {"the player's name", [&] { first<game::Player>().Playername += "!"; }},
        {"an AI runner's point", [&] { first<game::AIPlayer>().Point += 1; }},
        {"an AI runner's reference", [&] { first<game::AIPlayer>()._anim = nullptr; }},
        {"a ragdoll's flag", [&] { first<game::RagdollHelper>().MakeItUp = !first<game::RagdollHelper>().MakeItUp; }},
        {"a runner's place", [&] { first<game::Player>().transform().translate(eng::Vec3(0.001f, 0, 0)); }},
        {"a frame", [&] { engine->frame(1.0 / 60.0); }},
    };
    uint64_t last = before;
    // Comparing with `before` would prove little: once the generator has drawn, every later hash
    // could differ from it even if its own change went unnoticed. So the time scale row is checked
    // against the hash taken after the draw, and so on down the list.
    for (const auto& r : rows) {
        r.change();
        const uint64_t now = hash.compute();
        EXPECT_NE(now, last) << r.what;
        last = now;
    }
}

}  // namespace
