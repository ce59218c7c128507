#include "physics/PhysicsFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"

namespace {

using test::PhysicsTest;
using eng::Vec3;

// A body that has come to rest must be let sleep (nothing in the world layer may keep waking it,
// also not after it started kinematic, as ragdoll bones do), and a kinematic body driven into it
// must wake it and push it.
TEST_F(PhysicsTest, SettledBodySleepsAndAMovingKinematicBodyWakesIt) {
    eng::GameObject& ground = engine->createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<eng::BoxCollider>().size = {20, 1, 20};

    eng::GameObject& crate = engine->createObject("Crate");
    crate.transform().setPosition({0, 0.25f, 0});
    crate.addComponent<eng::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    auto& body = crate.addComponent<eng::RigidBody>();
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

}  // namespace
