// Warnings of cars coming, through the engine: a camera framed as the race's, cars driven along
// their points by the simple mover, and the markers on a canvas. A marker shows at the edge a car
// will come in by, at its lane's height, while it is at most the warning time away; what the
// warning says agrees with the moment the car's footprint first shows in the picture.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "camera/CameraPicture.h"
#include "camera/TrafficWarning.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "race/GameManager.h"
#include "support/GameEngine.h"

namespace {

using test::kDt;

struct Warning : ::testing::Test {
    std::unique_ptr<eng::Engine> engine = test::makeGameEngine(test::fixturesDir());
    void SetUp() override { ASSERT_TRUE(engine->scenes().loadNow("present_traffic_warning.json")); }

    game::TrafficWarning& warning() { return engine->find("TrafficWarning")->requireComponent<game::TrafficWarning>(); }
    eng::GameObject& object(const std::string& name) {
        for (const auto& o : engine->objects())
            if (o->name() == name) return *o;
        throw eng::NullReference("no object " + name);
    }
    bool inPicture(eng::GameObject& car) {
        return game::CameraPicture(*eng::Camera::main(*engine)).shows(car.requireComponent<eng::Collider>().bounds());
    }
    /// The markers of one edge that show.
    std::vector<eng::UiRect*> shownMarkers(int side) {
        auto& list = side < 0 ? warning().leftMarkers : warning().rightMarkers;
        std::vector<eng::UiRect*> shown;
        for (auto& m : list)
            if (m->gameObject().activeInHierarchy()) shown.push_back(m.tryGet());
        return shown;
    }
};

TEST_F(Warning, AMarkerShowsWhereAndWhenACarWillComeIntoThePicture) {
    const struct {
        const char* car;
        int side;     // 0: never warned of
        float laneZ;  // the lane it comes in on
    } rows[] = {
        {"FromLeft", -1, 0.0f},  {"FromRight", 1, 2.0f},
        {"TurnsBack", -1, 1.2f},  // drives away at first, turns and comes back on the lane beside
        {"Away", 0, 0},           // drives off and never comes back
        {"FarLane", 0, 0},        // comes in high up, among the bars: no marker there
        {"Behind", 0, 0},         // comes in 2 behind the player's runner
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.car);
        SetUp();
        const eng::Ref<eng::GameObject> car = &object(r.car);
        car->setActive(true);
        std::optional<game::TrafficWarning::Shown> first;
        double firstAt = 0, now = 0;
        float lastSize = 0;
        int frames = 0;
        for (; frames < 600; ++frames) {
            engine->frame(kDt);
            now += kDt;
            if (!car.alive() || inPicture(*car)) break;  // gone at its lane's end, or in sight
            const auto& shown = warning().shown();
            ASSERT_LE(shown.size(), 1u);
            if (shown.empty()) {
                EXPECT_FALSE(first) << "a marker went before its car came in, at " << now;
                continue;
            }
            const auto markers = shownMarkers(shown[0].side);
            ASSERT_EQ(markers.size(), 1u);
            EXPECT_GE(markers[0]->size.y, lastSize) << "it grows as the car nears";
            lastSize = markers[0]->size.y;
            if (!first) {
                first = shown[0];
                firstAt = now;
            }
        }
        if (r.side == 0) {
            EXPECT_FALSE(first);
            continue;
        }
        ASSERT_TRUE(first);
        ASSERT_TRUE(car.alive() && frames < 600);
        EXPECT_EQ(first->side, r.side);
        EXPECT_NEAR(first->laneZ, r.laneZ, 0.05f);
        // It came in when the first marker said, to a look step and a frame; that was within the
        // warning time and no later than it either (the first marker of a car was near it).
        EXPECT_NEAR(now - firstAt, first->entersIn, 0.05 + 2 * kDt);
        EXPECT_GT(first->entersIn, 2.0f - 0.1f);
        EXPECT_LE(first->entersIn, 2.0f);
        EXPECT_NEAR(lastSize, 80.0f, 4.0f) << "full size as it comes in";
        // The lane meets the picture's edge where the warning says.
        const game::CameraPicture picture(*eng::Camera::main(*engine));
        const auto edge = picture.screenPoint({first->edgeX, 0.4f, first->laneZ});
        ASSERT_TRUE(edge);
        EXPECT_NEAR(edge->x, r.side < 0 ? 0.0f : picture.width(), 0.5f);
        // Once it shows, its marker goes.
        EXPECT_TRUE(warning().shown().empty());
        EXPECT_TRUE(shownMarkers(-1).empty() && shownMarkers(1).empty());
    }
}

TEST_F(Warning, OneMarkerStandsForALaneAndTheyGoWhenTheRaceIsOver) {
    // Two cars on one lane from the left, 0.4 s apart, and one from the right on another lane.
    for (const char* name : {"FromLeft", "Later", "FromRight"}) object(name).setActive(true);
    for (int i = 0; i < 90; ++i) engine->frame(kDt);
    const auto& shown = warning().shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shownMarkers(-1).size(), 1u) << "the later car on the same lane waits for the first to come in";
    EXPECT_EQ(shownMarkers(1).size(), 1u);
    EXPECT_LE(shown[0].entersIn, shown[1].entersIn);
    // Its marker stands at the lane's height and is stronger the nearer its car.
    const auto* left = shownMarkers(-1)[0];
    const auto* image = left->gameObject().getComponent<eng::Image>();
    const float near = 1 - (shown[0].side < 0 ? shown[0] : shown[1]).entersIn / 2.0f;
    EXPECT_NEAR(image->color.a, 0.4f + 0.6f * near, 1e-4f);
    EXPECT_NEAR(left->size.y, 80.0f * (0.5f + 0.5f * near), 1e-3f);

    game::GameManager::_instance->isGameOver = true;
    engine->frame(kDt);
    EXPECT_TRUE(warning().shown().empty());
    EXPECT_TRUE(shownMarkers(-1).empty() && shownMarkers(1).empty());
}

}  // namespace
