#include "physics/PhysicsFixture.h"
#include "platform/physics/RigidBody.h"

namespace {

using test::PhysicsTest;

TEST_F(PhysicsTest, BodyFallsAndRestsOnBox) {
    load("physics_drop.json");
    auto& crate = object("Crate");
    test::advance(*engine, 3.0);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(crate.transform().position().x, 0.0f, 1e-3f);
    EXPECT_LT(glm::length(crate.getComponent<eng::RigidBody>()->velocity()), 0.05f);
}

}  // namespace
