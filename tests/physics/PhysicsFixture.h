#pragma once
// An engine with the physics world installed, for the physics tests.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneManager.h"
#include "support/TestSupport.h"

namespace test {

/// Records the contact and trigger callbacks its object receives.
struct Recorder : eng::Component {
    std::vector<eng::Contact> contacts;
    std::vector<std::string> triggers;
    std::function<void(Recorder&, const eng::Contact&)> onContact;
    void onContactBegin(const eng::Contact& c) override {
        contacts.push_back(c);
        if (onContact) onContact(*this, c);
    }
    void onTriggerEnter(eng::Collider& other) override { triggers.push_back(other.gameObject().name()); }
    /// Names of the other objects of the recorded contacts, in order.
    std::vector<std::string> contactNames() const {
        std::vector<std::string> out;
        for (const auto& c : contacts) out.push_back(c.gameObject ? c.gameObject->name() : "?");
        return out;
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = makeEngine();
        eng::registerPhysicsTypes(engine->types());
        engine->types().add<Recorder>("Recorder");
        world = &eng::installPhysics(*engine);
    }
    /// Loads a fixture scene and fails the test when it does not build.
    void load(const std::string& file) { ASSERT_TRUE(engine->scenes().loadNow(file)) << file; }
    template <class T>
    T& get(const std::string& name) {
        T* c = object(name).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + name);
        return *c;
    }
    eng::GameObject& object(const std::string& name) {
        eng::GameObject* o = engine->find(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }

    std::unique_ptr<eng::Engine> engine;
    eng::PhysicsWorld* world = nullptr;
};

}  // namespace test
