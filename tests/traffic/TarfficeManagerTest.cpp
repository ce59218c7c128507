#include <set>

#include "platform/store/StoreModule.h"
#include "traffic/TarfficeManager.h"
#include "traffic/TrafficFixture.h"

namespace {

using test::TrafficTest;

class SpawnerTest : public TrafficTest {
protected:
    /// Loads the spawner scene with the stored environment and round.
    void start(int environment, int round) {
        auto& store = eng::installSettingsStore(*engine);
        store.setInt("Environnumber", environment);
        store.setInt("Roundnumber", round);
        load("traffic_spawner.json");
        spawner = object("Spawner").getComponent<game::TarfficeManager>();
        ASSERT_NE(spawner, nullptr);
    }
    std::vector<std::string> lanes(const std::vector<eng::Ref<eng::Transform>>& road) {
        std::vector<std::string> out;
        for (const auto& t : road) out.push_back(t->gameObject().name());
        return out;
    }
    size_t cars() { return engine->findGameObjectsWithTag("Car").size(); }

    game::TarfficeManager* spawner = nullptr;
};

TEST_F(SpawnerTest, SetPathTakesTheRoundsLanesInChildOrder) {
    struct Case {
        int environment, round;
        std::vector<std::string> road0, road1;
    };
    const Case cases[] = {
        {2, 3, {"R3L0", "R3L1", "R3L2", "R3L3"}, {"R3L4", "R3L5", "R3L6", "R3L7"}},
        {7, 0, {"D0", "D1", "D2", "D3"}, {"E0", "E1", "E2", "E3"}},              // no such environment
        {0, 0, {"R6L0", "R6L1", "R6L2", "R6L3"}, {"R6L4", "R6L5", "E2", "E3"}},  // six lanes only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        SetUp();
        start(c.environment, c.round);
        // A stored environment out of range is read as the level's own (level 0: environment 0).
        EXPECT_EQ(spawner->EnvironmentNumber, c.environment <= 4 ? c.environment : 0);
        spawner->EnvironmentNumber = c.environment;  // a designer field too: SetPath takes any number
        spawner->SetPath();
        EXPECT_EQ(lanes(spawner->_path0), c.road0);
        EXPECT_EQ(lanes(spawner->_path1), c.road1);
        test::advance(*engine, 1.05);
        EXPECT_EQ(cars(), 4u);  // traffic starts whatever the lanes
    }
}

TEST_F(SpawnerTest, TwelveCarsInTheFirstTenSecondsOnTheirLanes) {
    start(2, 3);
    spawner->SetPath();
    test::advance(*engine, 0.98);
    EXPECT_EQ(cars(), 0u);
    test::advance(*engine, 0.04);
    const auto first = engine->findGameObjectsWithTag("Car");
    ASSERT_EQ(first.size(), 4u);
    // Spawn order: GenerateCar (road 0, road 1), then GenerateCar1 (road 0, road 1).
    auto driver = [&](size_t i) { return first[i]->getComponent<game::Waypoints>(); };
    const auto& p0 = spawner->_path0;
    const auto& p1 = spawner->_path1;
    const int k = driver(0)->_target == p0[0] ? 0 : 1;
    EXPECT_EQ(driver(0)->_target, p0[static_cast<size_t>(k)]);
    EXPECT_EQ(driver(0)->_target1, p0[static_cast<size_t>(1 - k)]);
    EXPECT_EQ(driver(1)->_target, p1[static_cast<size_t>(k)]);  // the same k on both roads
    EXPECT_TRUE(driver(0)->isLaneChanged);
    EXPECT_FALSE(driver(1)->isLaneChanged);
    EXPECT_EQ(driver(2)->_target, p0[2]);
    EXPECT_EQ(driver(2)->_target1, p0[3]);
    EXPECT_EQ(driver(2)->LaneNumber, 2);
    EXPECT_TRUE(driver(2)->IsLeftSide);
    EXPECT_EQ(driver(3)->_target, p1[2]);
    EXPECT_EQ(driver(3)->LaneNumber, 3);
    EXPECT_FALSE(driver(3)->isLaneChanged);
    // The left-side road-0 car stands on lane 1's first point, the road-1 one on lane 3's.
    EXPECT_EQ(first[2]->transform().position().x, p0[1]->child(0).position().x);
    EXPECT_EQ(first[3]->transform().position().x, p1[3]->child(0).position().x);
    test::advance(*engine, 9.0);
    EXPECT_EQ(cars(), 12u);
}

TEST_F(SpawnerTest, DestroyAllStopsTheSpawnsAndSweepsEveryCar) {
    start(2, 3);
    auto& loose = engine->createObject("Loose");
    loose.setTag("Car");
    spawner->DestroyAll();  // before SetPath: nothing to cancel, the sweep still runs
    engine->frame(0.02);
    EXPECT_EQ(engine->find("Loose"), nullptr);
    spawner->SetPath();
    test::advance(*engine, 4.0);
    EXPECT_GT(cars(), 0u);
    spawner->DestroyAll();
    engine->frame(0.02);
    EXPECT_EQ(cars(), 0u);
    test::advance(*engine, 10.0);
    EXPECT_EQ(cars(), 0u);
}

}  // namespace
