// Shake, smooth follow, spinner and upright holder, through the engine and a small scene.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "camera/CameraShake.h"
#include "camera/PresentationTypes.h"
#include "camera/SmoothFollow.h"
#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneManager.h"
#include "support/TestSupport.h"

using test::angleBetween;

namespace {

// Runs the motion components frame by frame on one small scene and compares the resulting
// transforms with values worked out by hand. Each test starts from a freshly loaded scene that has
// not run a frame, so it can alter a target or field before the components first act. Shakes are
// sequences and need a component to run them, while the follower, spinner and marker move simply
// because frames pass.
constexpr double kFrame60 = 1.0 / 60.0;

struct Motion : ::testing::Test {
    std::unique_ptr<eng::Engine> engine = test::makeEngine();
    void SetUp() override {
        game::registerPresentationTypes(engine->types());
        ASSERT_TRUE(engine->scenes().loadNow("present_motion.json"));
    }
    eng::Transform& t(const char* name) { return engine->find(name)->transform(); }
};

// The shake's waits run on the component that starts it, here a plain holder on the shaken object.
struct Holder : eng::Component {};

TEST_F(Motion, ShakeOfNoDurationPutsTheObjectBackAtOnce) {
    auto& shaker = *engine->find("Shaker")->getComponent<game::CameraShake>();
    EXPECT_EQ(game::CameraShake::_instance.tryGet(), &shaker);
    auto& holder = engine->find("Shaker")->addComponent<Holder>();
    for (float duration : {0.0f, -1.0f}) {
        engine->frame(kFrame60);
        // No frame runs between the start and the check, so the sequence has to reach its end
        // inside startSequence itself, for a negative duration as well as for zero.
        holder.startSequence(shaker.Shake(duration, 1.0f));
        EXPECT_EQ(t("Shaker").position(), eng::Vec3(3, 4, 5)) << duration;
    }
}

TEST_F(Motion, ShakeJittersAroundMinusTenForHalfASecondThenReturns) {
    auto& shaker = *engine->find("Shaker")->getComponent<game::CameraShake>();
    auto& holder = engine->find("Shaker")->addComponent<Holder>();
    engine->frame(kFrame60);
    holder.startSequence(shaker.Shake(0.5f, 1.0f));
    int jittered = 0;
    // The shake holds z at -10 while the resting z is 5, so a random offset can never look like
    // the resting place and end the loop early. The cap of 100 makes an endless shake fail the
    // count below instead of hanging.
    while (t("Shaker").position() != eng::Vec3(3, 4, 5) && jittered < 100) {
        const eng::Vec3 p = t("Shaker").position();
        EXPECT_LE(std::abs(p.x), 1.0f);
        EXPECT_LE(std::abs(p.y), 1.0f);
        EXPECT_EQ(p.z, -10.0f);
        ++jittered;
        engine->frame(kFrame60);
    }
    // Half a second at 60 frames a second is 30 frames, with one either way for rounding in the
    // summed time.
    EXPECT_NEAR(jittered, 30, 1);
    // One more frame shows that the object stays put once the shake is over.
    engine->frame(kFrame60);
    EXPECT_EQ(t("Shaker").position(), eng::Vec3(3, 4, 5));
}

TEST_F(Motion, FollowerSettlesBehindAndAboveTheTarget) {
    test::advance(*engine, 10.0, kFrame60);
    const eng::Vec3 p = t("Follower").position();
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.y, 5.0f, 1e-3f);
    EXPECT_NEAR(p.z, -10.0f, 1e-3f);
    // The target stands at the origin, so -p is the direction from the follower to it.
    EXPECT_LT(eng::math::distance(t("Follower").forward(), eng::math::normalized(-p)), 1e-3f);
}

TEST_F(Motion, FollowerTurnsThroughZeroWhenTheYawWraps) {
    // Settling at 350 first makes the next turn cross the wrap: the short way to 10 is 20 degrees
    // through 0, the long way 340 degrees through 180.
    t("Target").setEulerAngles({0, 350, 0});
    test::advance(*engine, 10.0, kFrame60);
    ASSERT_NEAR(t("Follower").eulerAngles().y, 350.0f, 0.01f);
    t("Target").setEulerAngles({0, 10, 0});
    for (int i = 0; i < 600; ++i) {
        engine->frame(kFrame60);
        // Through 0, never across 180: the yaw stays near the top or the bottom of 0..360.
        const float yaw = t("Follower").eulerAngles().y;
        ASSERT_TRUE(yaw >= 349.9f || yaw <= 10.1f) << yaw << " at frame " << i;
    }
    EXPECT_NEAR(t("Follower").eulerAngles().y, 10.0f, 0.01f);
}

TEST_F(Motion, FollowerSkipsFramesWithoutTarget) {
    // Cleared before any frame has run, so the follower must still be where the scene put it.
    engine->find("Follower")->getComponent<game::SmoothFollow>()->target = nullptr;
    test::advance(*engine, 0.5, kFrame60);
    EXPECT_EQ(t("Follower").position(), eng::Vec3(0, 0, 0));
}

TEST_F(Motion, SpinnerKeepsItsTiltAndTurnsAHundredDegreesASecond) {
    engine->frame(0.02);  // first frame: takes the angles, then spins by one frame
    const eng::Quat tiltOnly = eng::math::euler({30, 0, 0});
    test::advance(*engine, 0.5, 0.02);
    // Taken from the engine's clock so that the first frame's spin is included: at 0.52 s the turn
    // is 52 degrees.
    const float spun = 100.0f * static_cast<float>(engine->time().time());
    // The spin stands on the left, so it turns the tilted object about the world's y axis. The
    // other order would spin it about its own leaning axis.
    const eng::Quat expected = eng::math::euler({0, spun, 0}) * tiltOnly;
    EXPECT_LT(angleBetween(t("Spinner").rotation(), expected), 0.01f);
    EXPECT_NEAR(t("Spinner").eulerAngles().x, 30.0f, 1e-3f);
}

TEST_F(Motion, UprightChildUnderATurningParent) {
    for (int i = 0; i < 50; ++i) {
        engine->frame(0.02);
        EXPECT_LT(angleBetween(t("Marker").rotation(), eng::math::kIdentity), 0.01f);
    }
    // Without this the marker could pass merely because its parent never turned.
    EXPECT_GT(angleBetween(t("Parent").rotation(), eng::math::kIdentity), 90.0f);
}

}  // namespace
