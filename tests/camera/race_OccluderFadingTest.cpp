// Occluder fading with real rays: the obstacle nearest on the line of sight gets the see-through
// materials; a clear view or an empty ray restores every obstacle. The engine has a renderer that
// can draw (drawing on request, so no frame is drawn); where nothing can be drawn nothing fades.
#include <gtest/gtest.h>

#include "camera/HideObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "race/RaceTestSupport.h"

namespace {

using test::kStepDt;

app::Options drawingOptions() {
    app::Options o = test::headlessOptions();
    o.noRender = false;
    return o;
}

struct Occluders : ::testing::Test {
    std::unique_ptr<eng::Engine> engine = test::makeGameEngine(test::fixturesDir(), 1, drawingOptions());
    void SetUp() override {
        auto& renderer = engine->subsystem<eng::Renderer>();
        ASSERT_TRUE(renderer.drawing());
        renderer.setDrawOnRequest(true);
        ASSERT_TRUE(engine->scenes().loadNow("race_occluders.json"));
    }
    eng::GameObject& o(const char* name) { return *engine->find(name); }
    /// Content path of the material in a slot of an object's renderer.
    std::string slot(const char* name, size_t i) {
        return o(name).getComponent<eng::MeshRenderer>()->sharedMaterials().at(i).path();
    }
};

TEST_F(Occluders, TheObstacleInTheWayFadesInItsListedSlotsOnly) {
    engine->frame(kStepDt);
    EXPECT_EQ(slot("Near", 0), "race_faded.json");
    EXPECT_EQ(slot("Near", 1), "race_other.json");
    EXPECT_EQ(slot("Side", 0), "race_other.json");
    EXPECT_EQ(slot("Behind", 0), "race_other.json");
}

TEST_F(Occluders, MovingFromOneObstacleToAnotherKeepsBothFadedUntilTheViewIsClear) {
    engine->frame(kStepDt);
    o("Near").transform().setPosition({-20, 0, 5});
    o("Side").transform().setPosition({0, 0, 6});
    engine->frame(kStepDt);
    EXPECT_EQ(slot("Near", 0), "race_faded.json");
    EXPECT_EQ(slot("Side", 0), "race_faded.json");
    o("Side").transform().setPosition({20, 0, 6});
    engine->frame(kStepDt);  // the ray now meets the player: everything back to normal
    for (const char* n : {"Near", "Side", "Behind"}) {
        EXPECT_EQ(slot(n, 0), "race_normal.json") << n;
        EXPECT_EQ(slot(n, 1), "race_other.json") << n;
    }
}

TEST_F(Occluders, AnObstacleUpToFiveUnitsBehindThePlayerFadesWhenNothingIsNearer) {
    o("Near").transform().setPosition({-20, 0, 5});
    o("Player").getComponent<eng::Collider>()->setEnabled(false);
    engine->frame(kStepDt);
    EXPECT_EQ(slot("Behind", 0), "race_faded.json");
    o("Behind").transform().setPosition({0, 0, 15.5f});  // 5.5 behind: out of reach, nothing hit
    engine->frame(kStepDt);
    EXPECT_EQ(slot("Behind", 0), "race_normal.json");
}

TEST_F(Occluders, AnObstacleWithoutRendererIsNamedOnlyWhenTheRayHitsSomething) {
    auto& bare = engine->createObject("Bare");
    bare.setTag("Obstacle");
    o("Near").transform().setPosition({-20, 0, 5});
    eng::LogCapture log(engine->log());
    engine->frame(kStepDt);
    EXPECT_EQ(log.count("NAme\tBare"), 1);
    EXPECT_EQ(slot("Near", 0), "race_normal.json");  // the others are still restored
    o("Player").getComponent<eng::Collider>()->setEnabled(false);
    o("Behind").transform().setPosition({0, 0, 30});
    log.clear();
    engine->frame(kStepDt);
    EXPECT_EQ(log.count("NAme"), 0);
}

TEST_F(Occluders, WhereNothingCanBeDrawnEveryMaterialStaysAsLoaded) {
    engine = test::makeGameEngine(test::fixturesDir());  // draws nothing
    ASSERT_TRUE(engine->scenes().loadNow("race_occluders.json"));
    engine->frame(kStepDt);
    for (const char* n : {"Near", "Side", "Behind"}) {
        EXPECT_EQ(slot(n, 0), "race_other.json") << n;
        EXPECT_EQ(slot(n, 1), "race_other.json") << n;
    }
}

}  // namespace
