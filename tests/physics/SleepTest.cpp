#include <nlohmann/json.hpp>

#include "physics/PhysicsFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace {

using eng::Vec3;
using test::PhysicsTest;

// A wide floor with its top at y = 0.
void addGround(eng::Engine& engine) {
    eng::GameObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<eng::BoxCollider>().size = {20, 1, 20};
}

// A half-unit crate of the given name standing on that floor at x, with its rigid body.
eng::RigidBody& addCrate(eng::Engine& engine, const char* name, float x) {
    eng::GameObject& crate = engine.createObject(name);
    crate.transform().setPosition({x, 0.25f, 0});
    crate.addComponent<eng::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    return crate.addComponent<eng::RigidBody>();
}

// A body that has come to rest must be let sleep (nothing in the world layer may keep waking it,
// also not after it started kinematic, as ragdoll bones do), and a kinematic body driven into it
// must wake it and push it.
TEST_F(PhysicsTest, SettledBodySleepsAndAMovingKinematicBodyWakesIt) {
    addGround(*engine);

    auto& body = addCrate(*engine, "Crate", 0);
    eng::GameObject& crate = body.gameObject();
    body.isKinematic = true;
    test::advance(*engine, 0.2);
    body.setKinematic(false);

    test::advance(*engine, 4.0);
    ASSERT_TRUE(body.isSleeping());
    const Vec3 rest = crate.transform().position();

    eng::GameObject& pusher = engine->createObject("Pusher");
    pusher.transform().setPosition({-1.5f, 0.25f, 0});
    pusher.addComponent<eng::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    pusher.addComponent<eng::RigidBody>().isKinematic = true;
    test::advance(*engine, 0.1);
    EXPECT_TRUE(body.isSleeping()) << "a kinematic body standing still away from it";
    for (int i = 0; i < 60; ++i) {
        pusher.transform().translate({1.5f / 60.0f, 0, 0});
        engine->frame(1.0 / 60.0);
    }
    EXPECT_FALSE(body.isSleeping());
    EXPECT_GT(crate.transform().position().x, rest.x + 0.2f);
}

// A kinematic body keeps what rests on it awake while it is awake. Left where it is, it falls
// asleep after Bullet's two seconds, and so can a crate lying on it; moved again, it wakes and
// carries the crate along.
TEST_F(PhysicsTest, AStillKinematicPlatformSleepsAndLetsItsLoadSleepUntilItMoves) {
    eng::GameObject& platform = engine->createObject("Platform");
    platform.transform().setPosition({0, -0.5f, 0});
    platform.addComponent<eng::BoxCollider>().size = {4, 1, 4};
    auto& deck = platform.addComponent<eng::RigidBody>();
    deck.isKinematic = true;
    auto& load = addCrate(*engine, "Crate", 0);
    load.sleepDelay = 0.3f;

    test::advance(*engine, 1.5);
    EXPECT_FALSE(deck.isSleeping()) << "still for less than two seconds";
    EXPECT_FALSE(load.isSleeping()) << "an awake kinematic body keeps waking what touches it";
    test::advance(*engine, 1.5);
    EXPECT_TRUE(deck.isSleeping());
    EXPECT_TRUE(load.isSleeping());
    test::advance(*engine, 1.0);
    EXPECT_TRUE(deck.isSleeping()) << "nothing wakes a still kinematic body";
    EXPECT_TRUE(load.isSleeping());

    const float x = load.transform().position().x;
    for (int i = 0; i < 30; ++i) {
        platform.transform().translate({0.01f, 0, 0});
        engine->frame(0.02);
        ASSERT_FALSE(deck.isSleeping()) << "frame " << i;
    }
    EXPECT_FALSE(load.isSleeping());
    EXPECT_GT(load.transform().position().x, x + 0.15f) << "the moving deck carried its load";
}

}  // namespace

namespace {

using eng::Vec3;
using test::PhysicsTest;

eng::RigidBody& floatingBall(eng::Engine& e, const char* name, float x) {
    eng::GameObject& o = e.createObject(name);
    o.transform().setPosition({x, 5, 0});
    o.addComponent<eng::SphereCollider>().radius = 0.1f;
    auto& b = o.addComponent<eng::RigidBody>();
    b.useGravity = false;
    b.angularDrag = 0;
    return b;
}

// Slower than both settle speeds, a body is stopped; faster in either, it keeps its motion.
TEST_F(PhysicsTest, SlowBodiesSettleAndFasterOnesKeepMoving) {
    struct Case {
        const char* name;
        float settle, settleAngular;
        Vec3 v, w;
        bool stops;
    };
    const Case cases[] = {
        {"slow", 0.05f, 3.0f, {0.04f, 0, 0}, {0, 0, 0}, true},
        {"slowly turning", 0.05f, 3.0f, {0, 0, 0}, {0, 2.5f, 0}, true},
        {"slow in both", 0.05f, 3.0f, {0, 0, 0.03f}, {2, 0, 0}, true},
        {"moving", 0.05f, 3.0f, {0.06f, 0, 0}, {0, 0, 0}, false},
        {"turning", 0.05f, 3.0f, {0, 0, 0}, {0, 3.5f, 0}, false},
        {"slow but turning", 0.05f, 3.0f, {0.04f, 0, 0}, {0, 3.5f, 0}, false},
        {"settling off", 0, 0, {0.04f, 0, 0}, {0, 0, 0}, false},
        {"only the angular speed set", 0, 3.0f, {0, 0, 0}, {0, 2.5f, 0}, false},
    };
    std::vector<eng::RigidBody*> bodies;
    float x = 0;
    for (const Case& c : cases) {
        auto& b = floatingBall(*engine, c.name, x += 2);
        b.settleSpeed = c.settle;
        b.settleAngularSpeed = c.settleAngular;
        bodies.push_back(&b);
    }
    engine->frame(0.02);
    for (size_t i = 0; i < bodies.size(); ++i) {
        bodies[i]->setVelocity(cases[i].v);
        bodies[i]->setAngularVelocity(cases[i].w);
    }
    engine->frame(0.02);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const Case& c = cases[i];
        const Vec3 v = bodies[i]->velocity(), w = bodies[i]->angularVelocity();
        if (c.stops) {
            EXPECT_EQ(glm::length(v), 0.0f) << c.name;
            EXPECT_EQ(glm::length(w), 0.0f) << c.name;
        } else {
            EXPECT_NEAR(glm::length(v - c.v), 0.0f, 1e-4f) << c.name;
            EXPECT_NEAR(glm::length(w - c.w), 0.0f, 1e-4f) << c.name;
        }
    }
}

// Settling must not hold a body at rest in the air: gravity gives more than the settle speed
// within one substep, so it falls as any other body does.
TEST_F(PhysicsTest, SettlingBodyAtRestStillFalls) {
    auto& settling = floatingBall(*engine, "Settling", 0);
    auto& plain = floatingBall(*engine, "Plain", 3);
    for (auto* b : {&settling, &plain}) b->useGravity = true;
    settling.settleSpeed = 0.05f;
    settling.settleAngularSpeed = 3.0f;
    test::advance(*engine, 0.5);
    const float fell = 5 - settling.transform().position().y;
    EXPECT_GT(fell, 1.1f);
    EXPECT_NEAR(fell, 5 - plain.transform().position().y, 0.01f);
}

// With a rest rate, the world takes the scene's substeps only in steps that start with a dynamic
// body awake that code did not place: a kinematic body moved by code and a dynamic cart placed by
// code each step (as the race's cars) step once per tick, the crate the pusher wakes gets the
// substeps until it sleeps again. Without one, every step takes the substeps.
TEST_F(PhysicsTest, SubstepsOnlyWhileADynamicBodyIsAwakeWhenTheSceneHasARestRate) {
    const struct {
        const char* settings;
        int asleep;
    } cases[] = {
        {R"({"physics": {"substepRate": 150}})", 3},
        {R"({"physics": {"substepRate": 150, "restSubstepRate": 0}})", 1},
        {R"({"physics": {"substepRate": 150, "restSubstepRate": 100}})", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        SetUp();
        world->onSceneLoaded(*engine, nlohmann::json::parse(c.settings));
        addGround(*engine);
        auto& body = addCrate(*engine, "Crate", 0);
        eng::GameObject& crate = body.gameObject();
        body.sleepDelay = 0.3f;
        eng::GameObject& pusher = engine->createObject("Pusher");
        pusher.transform().setPosition({-1.5f, 0.25f, 0});
        pusher.addComponent<eng::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        pusher.addComponent<eng::RigidBody>().isKinematic = true;
        eng::GameObject& cart = engine->createObject("Cart");
        cart.transform().setPosition({5, 0.5f, 0});
        cart.addComponent<eng::BoxCollider>();
        cart.addComponent<eng::RigidBody>().constraints = eng::RigidbodyConstraints::FreezePositionY;
        auto drive = [&] { cart.transform().translate({0, 0, 0.1f}); };

        engine->frame(0.02);
        EXPECT_EQ(world->lastSubsteps(), 3) << "the crate starts awake";
        for (int i = 0; i < 75; ++i) {
            drive();
            engine->frame(0.02);
        }
        ASSERT_TRUE(body.isSleeping());
        // Pushed 1.5 units in 1.5 s: it reaches the crate after 1 s and shoves it on.
        int asleepSteps = 0, awakeSteps = 0;
        for (int i = 0; i < 75; ++i) {
            const bool wasAsleep = body.isSleeping();
            pusher.transform().translate({0.02f, 0, 0});
            drive();
            engine->frame(0.02);
            EXPECT_EQ(world->lastSubsteps(), wasAsleep ? c.asleep : 3) << "step " << i;
            (wasAsleep ? asleepSteps : awakeSteps) += 1;
        }
        EXPECT_GT(asleepSteps, 40);
        EXPECT_GT(awakeSteps, 20);
        EXPECT_GT(crate.transform().position().x, 0.3f) << "the pusher woke the crate and shoved it";
        for (int i = 0; i < 100; ++i) {
            drive();
            engine->frame(0.02);
        }
        ASSERT_TRUE(body.isSleeping());
        drive();
        engine->frame(0.02);
        EXPECT_EQ(world->lastSubsteps(), c.asleep) << "asleep again";
        // Left to itself, the cart is a body like any other.
        cart.getComponent<eng::RigidBody>()->setVelocity({0, 0, 1});
        engine->frame(0.02);
        EXPECT_EQ(world->lastSubsteps(), 3);
    }
}

// A body with a short sleep delay sleeps once it has been slow that long; one with the default
// delay waits two seconds.
TEST_F(PhysicsTest, SleepDelayIsThePerBodyWaitBeforeSleeping) {
    addGround(*engine);
    auto& quick = addCrate(*engine, "Quick", -3);
    quick.sleepDelay = 0.3f;
    auto& slow = addCrate(*engine, "Default", 3);
    test::advance(*engine, 1.0);
    EXPECT_TRUE(quick.isSleeping());
    EXPECT_FALSE(slow.isSleeping());
    test::advance(*engine, 1.5);
    EXPECT_TRUE(slow.isSleeping());
    // The thresholds are the body's own: a ball drifting at 0.5 u/s counts as still under the
    // default 0.8 u/s and stops once its delay is over; with a lower threshold it drifts on.
    auto& drifting = floatingBall(*engine, "Drifting", 6);
    auto& held = floatingBall(*engine, "Held", 9);
    for (auto* b : {&drifting, &held}) b->sleepDelay = 0.3f;
    drifting.sleepSpeed = 0.15f;
    engine->frame(0.02);
    drifting.setVelocity({0.5f, 0, 0});
    held.setVelocity({0.5f, 0, 0});
    test::advance(*engine, 1.0);
    EXPECT_FALSE(drifting.isSleeping());
    EXPECT_NEAR(drifting.velocity().x, 0.5f, 1e-4f);
    EXPECT_TRUE(held.isSleeping());
    EXPECT_EQ(held.velocity().x, 0.0f);
}

}  // namespace
