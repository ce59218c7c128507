#include <nlohmann/json.hpp>

#include "physics/PhysicsFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"

namespace {

using test::PhysicsTest;

TEST_F(PhysicsTest, BodyFallsAndRestsOnBox) {
    load("physics_drop.json");
    auto& crate = object("Crate");
    test::advance(*engine, 3.0);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(crate.transform().position().x, 0.0f, 0.01f);
    EXPECT_LT(glm::length(crate.getComponent<eng::RigidBody>()->velocity()), 0.05f);
    // Constraints named in content hold too.
    EXPECT_EQ(get<eng::RigidBody>("Pinned").constraints,
              eng::RigidbodyConstraints::FreezePositionY | eng::RigidbodyConstraints::FreezeRotation);
    EXPECT_FLOAT_EQ(object("Pinned").transform().position().y, 3.0f);
}

}  // namespace

namespace {

using eng::RigidbodyConstraints;
using eng::Vec3;
using test::PhysicsTest;

TEST_F(PhysicsTest, FreezeFlagsHoldAgainstImpulsesAndGravity) {
    struct Case {
        const char* name;
        RigidbodyConstraints flags;
        bool xMoves, yMoves, turns;
    };
    const Case cases[] = {
        {"none", RigidbodyConstraints::None, true, true, true},
        {"position y", RigidbodyConstraints::FreezePositionY, true, false, true},
        {"position", RigidbodyConstraints::FreezePosition, false, false, true},
        {"rotation", RigidbodyConstraints::FreezeRotation, true, true, false},
        {"all but position y", ~RigidbodyConstraints::FreezePositionY, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto& o = engine->createObject("Free");
        o.transform().setPosition({0, 10, 0});
        auto& rb = o.addComponent<eng::RigidBody>();
        o.addComponent<eng::BoxCollider>();
        rb.constraints = c.flags;
        engine->frame(0.02);
        const Vec3 p0 = o.transform().position();
        const eng::Quat r0 = o.transform().rotation();
        rb.addForce({3, 0, 0}, eng::ForceMode::VelocityChange);
        rb.addTorque({0, 0, 5}, eng::ForceMode::VelocityChange);
        test::advance(*engine, 0.5);
        const Vec3 p = o.transform().position();
        EXPECT_EQ(std::abs(p.x - p0.x) > 0.5f, c.xMoves);
        EXPECT_EQ(std::abs(p.y - p0.y) > 0.5f, c.yMoves);
        EXPECT_EQ(std::abs(glm::dot(o.transform().rotation(), r0)) < 0.999f, c.turns);
        EXPECT_NEAR(p.z, p0.z, 1e-4f);
    }
}

// Child colliders without a body join the parent body: the table rests on its leg, and contacts
// reach the leg's object and the body's object.
TEST_F(PhysicsTest, ChildCollidersJoinTheParentBody) {
    load("physics_bodies.json");
    test::advance(*engine, 3.0);
    EXPECT_NEAR(object("Table").transform().position().y, 1.5f, 0.05f);
    EXPECT_EQ(object("Leg").getComponent<eng::Collider>()->attachedRigidbody(), &get<eng::RigidBody>("Table"));
    EXPECT_EQ(get<test::Recorder>("Leg").contactNames(), std::vector<std::string>{"Ground"});
    EXPECT_EQ(get<test::Recorder>("Table").contactNames(), std::vector<std::string>{"Ground"});
    const auto groundHeard = get<test::Recorder>("Ground").contactNames();
    EXPECT_EQ(std::count(groundHeard.begin(), groundHeard.end(), "Table"), 1);
    const auto bounds = object("Leg").getComponent<eng::Collider>()->bounds();
    EXPECT_NEAR(bounds.min().y, 0.0f, 0.05f);
    EXPECT_NEAR(bounds.extents.x, 0.5f, 0.01f);
}

// A body resting on the ground while kinematic must still find the ground once it turns dynamic
// (the pair was refused while both were unmoved by the solver).
TEST_F(PhysicsTest, KinematicBodyTurnedDynamicStillCollides) {
    load("physics_bodies.json");
    test::advance(*engine, 0.5);
    auto& bone = object("Bone");
    EXPECT_NEAR(bone.transform().position().y, 0.5f, 1e-5f);
    bone.getComponent<eng::RigidBody>()->setKinematic(false);
    test::advance(*engine, 2.0);
    EXPECT_NEAR(bone.transform().position().y, 0.25f, 0.03f);
}

// A kinematic body that code carried along (as the animator carries a runner's bones) has no
// velocity of its own: turned dynamic, it drops where it is instead of flying on.
TEST_F(PhysicsTest, AKinematicBodyCarriedByCodeStartsAtRestWhenTurnedDynamic) {
    load("physics_bodies.json");
    test::advance(*engine, 0.5);
    auto& bone = object("Bone");
    for (int i = 0; i < 30; ++i) {
        bone.transform().translate({0.05f, 0, 0});  // 3 units a second along x
        test::advance(*engine, 1.0 / 60);
    }
    auto& body = *bone.getComponent<eng::RigidBody>();
    const float x = bone.transform().position().x;
    body.setKinematic(false);
    EXPECT_LT(glm::length(body.velocity()), 1e-4f);
    test::advance(*engine, 1.0);
    EXPECT_NEAR(bone.transform().position().x, x, 0.05f);
    // A velocity given to the dynamic body afterwards is its own.
    body.setVelocity({1, 0, 0});
    EXPECT_NEAR(body.velocity().x, 1.0f, 1e-5f);
}

// Bodies deep in a rotated hierarchy fall straight down in world space, parents and children alike.
TEST_F(PhysicsTest, NestedBodiesWriteTheirWorldPoseBack) {
    load("physics_bodies.json");
    const Vec3 hips0 = object("Hips").transform().position();
    const Vec3 head0 = object("Head").transform().position();
    test::advance(*engine, 3.0);
    const Vec3 hips = object("Hips").transform().position();
    const Vec3 head = object("Head").transform().position();
    EXPECT_NEAR(hips.y, 0.5f, 0.03f);
    EXPECT_NEAR(head.y, 0.25f, 0.03f);
    EXPECT_NEAR(hips.x, hips0.x, 0.02f);
    EXPECT_NEAR(hips.z, hips0.z, 0.02f);
    EXPECT_NEAR(head.x, head0.x, 0.02f);
    EXPECT_NEAR(head.z, head0.z, 0.02f);
}

TEST_F(PhysicsTest, IgnoredLayerPairsPassThroughEachOther) {
    load("physics_drop.json");
    object("Crate").setLayer(8);
    world->ignoreLayerCollision(0, 8);
    test::advance(*engine, 1.0);
    EXPECT_LT(object("Crate").transform().position().y, -0.5f);
    EXPECT_TRUE(world->getIgnoreLayerCollision(8, 0));
}

TEST_F(PhysicsTest, JointsHoldThePivotAndTheirLimits) {
    load("physics_joints.json");
    float maxHingeAngle = 0, maxConeAngle = 0;
    for (int i = 0; i < 200; ++i) {
        engine->frame(0.02);
        const Vec3 h = object("Hinged").transform().position() - object("Anchor").transform().position();
        const Vec3 c = object("Coned").transform().position() - object("Anchor2").transform().position();
        EXPECT_NEAR(glm::length(h), 2.0f, 0.05f);
        EXPECT_NEAR(glm::length(c), 2.0f, 0.05f);
        EXPECT_NEAR(h.z, 0.0f, 1e-3f);  // a hinge about z keeps the bob in its plane
        maxHingeAngle = std::max(maxHingeAngle, std::atan2(-h.y, h.x) * eng::math::kRad2Deg);
        maxConeAngle = std::max(maxConeAngle, std::atan2(-c.y, c.x) * eng::math::kRad2Deg);
    }
    EXPECT_NEAR(maxHingeAngle, 30.0f, 3.0f);
    // Bullet's cone limit gives a few degrees under a hanging load.
    EXPECT_GT(maxConeAngle, 17.0f);
    EXPECT_LT(maxConeAngle, 26.0f);
}

}  // namespace

namespace {

TEST_F(PhysicsTest, AFastBodyIsSweptThroughAThinWallOnlyWhenTheSceneSaysSo) {
    // A ball 0.2 across at 40 units/s moves 0.8 in each 0.02 s step, so without a sweep it is
    // before a 0.1-thick wall after one step and past it after the next.
    struct Case {
        const char* settings;
        bool stopped;
    } cases[] = {
        {R"({"physics": {"continuousCollision": true, "continuousThickness": 0.1}})", true},
        {R"({"physics": {"continuousCollision": true, "continuousThickness": 0}})", true},
        {R"({"physics": {"continuousCollision": false}})", false},
        // Swept only beyond 0.1 + 0.8: this ball is never swept.
        {R"({"physics": {"continuousCollision": true, "continuousThickness": 1.6}})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        SetUp();
        world->onSceneLoaded(*engine, nlohmann::json::parse(c.settings));
        auto& wall = engine->createObject("Wall");
        wall.transform().setPosition({0, 0, 2});
        wall.addComponent<eng::BoxCollider>().size = {4, 4, 0.1f};
        auto& ball = engine->createObject("Ball");
        auto& body = ball.addComponent<eng::RigidBody>();
        body.useGravity = false;
        body.collisionDetectionMode = eng::CollisionDetectionMode::Continuous;
        ball.addComponent<eng::SphereCollider>().radius = 0.1f;
        engine->frame(0.02);
        body.setVelocity({0, 0, 40});
        for (int i = 0; i < 10; ++i) engine->frame(0.02);
        EXPECT_EQ(ball.transform().position().z < 2, c.stopped) << ball.transform().position().z;
    }
}

}  // namespace
