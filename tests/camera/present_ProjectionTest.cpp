// The shadow holder follows its target's position and goes with it.
#include <gtest/gtest.h>

#include "camera/PresentationTypes.h"
#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneManager.h"
#include "support/TestSupport.h"

namespace {

TEST(Projection, FollowsThePositionOnlyAndGoesInTheFrameItsTargetGoes) {
    auto engine = test::makeEngine();
    game::registerPresentationTypes(engine->types());
    ASSERT_TRUE(engine->scenes().loadNow("present_projection.json"));
    eng::GameObject& runner = *engine->find("Runner");
    engine->frame(0.02);
    // A holder whose target was never set goes at once.
    EXPECT_EQ(engine->find("Orphan"), nullptr);

    const eng::Quat tilt = engine->find("Shadow")->transform().rotation();
    runner.transform().setPosition({4, 5, 6});
    engine->frame(0.02);
    EXPECT_EQ(engine->find("Shadow")->transform().position(), eng::Vec3(4, 5, 6));
    EXPECT_EQ(engine->find("Shadow")->transform().rotation(), tilt);

    engine->destroy(runner);  // marked now, removed at the end of this frame
    engine->frame(0.02);
    EXPECT_EQ(engine->find("Shadow"), nullptr);
}

}  // namespace
