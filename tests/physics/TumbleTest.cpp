// A body that physics moves on its own takes the scene's substeps apart from the rest of the world;
// it must still meet that world as one: its contacts, the queries, what it wakes, what code does to
// it mid-flight.
#include <nlohmann/json.hpp>

#include "physics/PhysicsFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"

namespace {

using eng::Vec3;
using test::PhysicsTest;
using test::Recorder;

eng::RigidBody& addBox(eng::Engine& engine, const char* name, const Vec3& at, float size = 0.5f) {
    eng::GameObject& o = engine.createObject(name);
    o.transform().setPosition(at);
    o.addComponent<eng::BoxCollider>().size = Vec3(size);
    return o.addComponent<eng::RigidBody>();
}

class TumbleTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        world->onSceneLoaded(*engine,
                             nlohmann::json::parse(R"({"physics": {"substepRate": 150, "restSubstepRate": 0}})"));
        eng::GameObject& ground = engine->createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<eng::BoxCollider>().size = {40, 1, 40};
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i) engine->frame(0.02);
    }
};

// A crate thrown along the ground meets a crate that sleeps there, which wakes and is pushed on; a
// cart that code drives runs into that one, pushes it while it touches it (one contact), and is moved
// by code alone. Queries find the thrown crate in flight.
TEST_F(TumbleTest, AThrownBodyMeetsSleepingDrivenAndQueriedOnesAsInOneWorld) {
    eng::RigidBody& sleeper = addBox(*engine, "Sleeper", {3, 0.25f, 0});
    eng::RigidBody& thrown = addBox(*engine, "Thrown", {0, 0.25f, 0});
    eng::RigidBody& cart = addBox(*engine, "Cart", {9, 0.5f, 0}, 1.0f);
    cart.constraints = eng::RigidbodyConstraints::FreezePositionY | eng::RigidbodyConstraints::FreezeRotation;
    cart.useGravity = false;
    for (eng::RigidBody* b : {&sleeper, &thrown, &cart}) b->sleepDelay = 0.2f;
    auto& heard = thrown.gameObject().addComponent<Recorder>();
    auto& carted = cart.gameObject().addComponent<Recorder>();
    run(60);
    ASSERT_TRUE(sleeper.isSleeping());
    ASSERT_TRUE(thrown.isSleeping());
    heard.contacts.clear();
    carted.contacts.clear();

    thrown.setVelocity({6, 0, 0});
    bool seen = false, found = false;
    for (int i = 0; i < 100; ++i) {
        const float x = 9 - 0.06f * static_cast<float>(i);
        cart.transform().setPosition({x, 0.5f, 0});  // code drives it
        engine->frame(0.02);
        EXPECT_NEAR(cart.transform().position().x, x, 1e-4f) << "step " << i;
        const Vec3 at = thrown.transform().position();
        if (i == 5) {
            EXPECT_EQ(world->lastSubsteps(), 3);
            const auto hit = world->raycast(at + Vec3(0, 2, 0), {0, -1, 0}, 5);
            seen = hit && &hit->gameObject() == &thrown.gameObject();
            for (const auto& c : world->overlapSphere(at, 0.1f))
                found = found || &c->gameObject() == &thrown.gameObject();
        }
        if (i == 40) {
            EXPECT_GT(sleeper.transform().position().x, 3.2f) << "the thrown crate woke it and pushed it on";
        }
    }
    EXPECT_TRUE(seen) << "a ray meets the thrown crate";
    EXPECT_TRUE(found) << "an overlap finds it";
    ASSERT_FALSE(heard.contactNames().empty());
    EXPECT_EQ(heard.contactNames()[0], "Sleeper") << "it struck the sleeping crate";
    EXPECT_EQ(carted.contactNames(), std::vector<std::string>{"Sleeper"}) << "the cart ran into the woken crate once";
    EXPECT_LT(sleeper.transform().position().x, cart.transform().position().x - 0.6f) << "and pushed it ahead";
}

// Code may take a tumbling body back at any time: turn it kinematic, join it to another body, or
// remove the body beside it on its joint, and the rest of it goes on under physics.
TEST_F(TumbleTest, CodeTakesBodiesBackFromTheTumbleMidFlight) {
    const struct { const char* change; } cases[] = {{"kinematic"}, {"destroy partner"}, {"new joint"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        SetUp();
        eng::RigidBody& a = addBox(*engine, "A", {0, 2, 0});
        eng::RigidBody& b = addBox(*engine, "B", {1, 2, 0});
        auto& hinge = b.gameObject().addComponent<eng::HingeJoint>();
        hinge.connectedBody = &a;
        hinge.anchor = {-0.5f, 0, 0};
        eng::RigidBody& loose = addBox(*engine, "Loose", {4, 2, 0});
        run(2);
        a.setVelocity({0, 4, 0});
        loose.setVelocity({0, 4, 0});
        run(5);
        const std::string change = c.change;
        if (change == "kinematic") a.setKinematic(true);
        if (change == "destroy partner") engine->destroy(a.gameObject());
        if (change == "new joint") {
            auto& j = loose.gameObject().addComponent<eng::HingeJoint>();
            j.connectedBody = &b;
        }
        const Vec3 held = a.transform().position();
        run(60);
        if (change == "kinematic") {
            EXPECT_EQ(a.transform().position(), held) << "code holds it";
            EXPECT_NEAR(glm::length(b.transform().position() - a.transform().position()), 1.0f, 0.05f)
                << "its partner hangs on the joint";
        } else {
            EXPECT_LT(b.transform().position().y, 0.6f) << "the partner fell";
        }
        EXPECT_LT(loose.transform().position().y, 0.6f) << "the loose crate fell";
    }
}

}  // namespace
