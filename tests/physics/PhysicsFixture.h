#pragma once
// An engine with the physics world installed, for the physics tests.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneManager.h"
#include "support/TestSupport.h"

namespace test {

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = makeEngine();
        eng::registerPhysicsTypes(engine->types());
        world = &eng::installPhysics(*engine);
    }
    /// Loads a fixture scene and fails the test when it does not build.
    void load(const std::string& file) { ASSERT_TRUE(engine->scenes().loadNow(file)) << file; }
    eng::GameObject& object(const std::string& name) {
        eng::GameObject* o = engine->find(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }

    std::unique_ptr<eng::Engine> engine;
    eng::PhysicsWorld* world = nullptr;
};

}  // namespace test
