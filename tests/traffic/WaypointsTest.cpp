#include "platform/core/Log.h"
#include "platform/time/GameClock.h"
#include "traffic/TrafficFixture.h"

namespace {

using eng::Vec3;
using test::TrafficTest;

float carZ(TrafficTest&, game::Waypoints& w) { return w.transform().position().z; }

TEST_F(TrafficTest, ArrivalIsStrictlyInsideTheRadiusAndTurnsToThePoint) {
    load();
    auto& w = startCar();
    EXPECT_EQ(w.waypoints.size(), 4u);
    EXPECT_EQ(w.waypoints1.size(), 4u);
    tick();  // on point 0: arrives, takes its rotation, heads for point 1 at 10 x 0.02
    EXPECT_EQ(w.current, 1);
    EXPECT_NEAR(carZ(*this, w), 0.2f, 1e-6f);
    EXPECT_NEAR(w.transform().eulerAngles().y, 30.0f, 1e-3f);
    tick();  // 0.15 short of point 1: arrives and moves on 0.2
    EXPECT_EQ(w.current, 2);
    EXPECT_NEAR(carZ(*this, w), 0.4f, 1e-5f);
    EXPECT_NEAR(w.transform().eulerAngles().y, 0.0f, 1e-3f);

    // Exactly the radius away is not arrived.
    object("A2").transform().setPosition({0, 0, 0.2f});
    w.transform().setPosition({0, 0, 0});
    w.speed = 0;
    tick();
    EXPECT_EQ(w.current, 2);
}

// However fast the car, it lands on each point and passes at most one per tick.
TEST_F(TrafficTest, NeverOvershootsAndPassesOnePointPerTick) {
    load();
    for (int i = 0; i < 4; ++i) object("A" + std::to_string(i)).transform().setLocalPosition({0, 0, 0.05f * i});
    auto& w = startCar();
    w.speed = 1000;
    int last = w.current;
    for (int i = 0; i < 3; ++i) {
        tick();
        EXPECT_LE(w.current - last, 1);
        last = w.current;
        EXPECT_EQ(w.transform().position(), object("A" + std::to_string(w.current)).transform().position());
    }
}

TEST_F(TrafficTest, CarIsDestroyedAtTheEndOfTheFrameItPassesTheLastPoint) {
    load();
    auto& w = startCar("ShortLane", "ShortLane");
    w.transform().setPosition(object("S0").transform().position());
    auto keep = w.shared_from_this();
    tick();
    EXPECT_EQ(engine->find("Car"), nullptr);
    EXPECT_EQ(w.current, 0);
}

// A road-0 car flips lanes when its look-ahead meets a car (and only a car, the nearest thing);
// road-1 cars never look.
TEST_F(TrafficTest, LookAheadFlipsLaneOnlyForTheNearestCarAndOnlyOnRoadZero) {
    struct Case {
        const char* name;
        bool lookAhead;
        const char* hider;
        int expectedLane;
    };
    const Case cases[] = {
        {"car ahead", true, nullptr, 1},
        {"runner hides the car", true, "Player", 0},
        {"road-1 car", false, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load();
        object("A0").transform().setRotation(eng::math::kIdentity);
        box("Blocker", "Car", {0, 0.2f, 3.5f});
        if (c.hider) box("Runner", c.hider, {0, 0.2f, 2.5f});
        auto& w = startCar("LaneA", "LaneB", 0, false, c.lookAhead);
        tick();
        EXPECT_EQ(w.LaneNumber, c.expectedLane);
        EXPECT_EQ(w.Isbigchange, c.expectedLane != 0);
    }
}

TEST_F(TrafficTest, LaneFlipTable) {
    load();
    struct Case {
        bool left;
        int before, after;
    };
    const Case cases[] = {{false, 0, 1}, {false, 1, 0}, {false, 7, 0}, {true, 2, 3}, {true, 3, 2}, {true, 0, 2}};
    auto& w = startCar();
    for (const auto& c : cases) {
        w.IsLeftSide = c.left;
        w.LaneNumber = c.before;
        w.Isbigchange = false;
        w.LaneChnageForce();
        EXPECT_EQ(w.LaneNumber, c.after) << c.left << " " << c.before;
    }
}

// Blocked on both lanes, the car alternates, held by the 0.2 s lock between flips.
TEST_F(TrafficTest, BlockedOnBothLanesAlternatesEveryLockPeriod) {
    load();
    object("A0").transform().setRotation(eng::math::kIdentity);
    auto& blockA = box("BlockA", "Car", {0, 0.2f, 3.5f});
    auto& blockB = box("BlockB", "Car", {3, 0.2f, 3.5f});
    auto& w = startCar("LaneA", "LaneB", 0, false, true);
    w.speed = 0;
    std::vector<double> flips;
    int lane = w.LaneNumber;
    for (int i = 0; i < 50; ++i) {
        tick();
        if (w.LaneNumber != lane) flips.push_back(engine->time().time());
        lane = w.LaneNumber;
        // Keep the car in front of both blockers whichever lane it is on.
        blockA.transform().setPosition({w.transform().position().x, 0.2f, 3.5f});
        blockB.transform().setPosition({w.transform().position().x, 0.2f, 3.5f});
    }
    ASSERT_GE(flips.size(), 4u);
    for (size_t i = 1; i < flips.size(); ++i) {
        EXPECT_GE(flips[i] - flips[i - 1], 0.2 - 1e-6);
        EXPECT_LE(flips[i] - flips[i - 1], 0.2 + 0.02 + 1e-6);
    }
}

TEST_F(TrafficTest, ChangeLaneFlipsOnlyWithoutANeighbourAndNeverWhileHalted) {
    load();
    auto& w = startCar();
    tick();
    w.ChangeLane();
    EXPECT_EQ(w.LaneNumber, 1);  // alone: flips
    test::advance(*engine, 0.3);
    EXPECT_FALSE(w.Isbigchange);

    box("Neighbour", "Car", w.transform().position() + Vec3(1.2f, 0, 0));
    w.ChangeLane();
    EXPECT_EQ(w.LaneNumber, 1);  // a car within 1.5: no flip...
    EXPECT_TRUE(w.Isbigchange);  // ...but changes stay blocked
    test::advance(*engine, 0.3);
    EXPECT_FALSE(w.Isbigchange);

    engine->destroy(object("Neighbour"));
    w.MoveNormalCar();
    w.ChangeLane();
    EXPECT_EQ(w.LaneNumber, 1);
    EXPECT_FALSE(w.Isbigchange);  // halted: nothing at all
}

TEST_F(TrafficTest, MoveNormalCarHaltsForOneSecondOfGameTime) {
    load();
    auto& w = startCar();
    tick();
    engine->time().setTimeScale(0.5);
    w.MoveNormalCar();
    const Vec3 p = w.transform().position();
    test::advance(*engine, 0.98);  // game time; 1.96 s of real time at half speed
    EXPECT_EQ(w.transform().position(), p);
    test::advance(*engine, 0.1);
    EXPECT_FALSE(w.isCarStop);
    EXPECT_GT(carZ(*this, w), p.z);
}

TEST_F(TrafficTest, SetBackToPositionUsesTheTargetLane) {
    load();
    auto& w = startCar("LaneA", "LaneB", 1);
    test::advance(*engine, 0.1);
    ASSERT_EQ(&w.followedList(), &w.waypoints1);
    w.SetBackToPosition();
    EXPECT_EQ(w.transform().position(), object("A" + std::to_string(w.current)).transform().position());
}

TEST_F(TrafficTest, GoStartsChangeLaneTwoSecondsLaterAndACarAheadCancelsIt) {
    load();
    object("A0").transform().setRotation(eng::math::kIdentity);
    auto& w = startCar();
    w.speed = 0;
    object("Car").sendMessage("GO");
    test::advance(*engine, 1.9);
    EXPECT_FALSE(w.isInvoking("ChangeLane"));
    test::advance(*engine, 0.2);
    EXPECT_TRUE(w.isInvoking("ChangeLane"));
    EXPECT_EQ(w.LaneNumber, 1);  // the first call came at once and found no neighbour
    w.isLaneChanged = true;
    box("Blocker", "Car", {0, 0.2f, 3.5f});  // in front of the standing car
    test::advance(*engine, 0.25);
    EXPECT_FALSE(w.isInvoking("ChangeLane"));
}

// Content that breaks the lane limits: one log line, the car removes itself, nothing crashes.
TEST_F(TrafficTest, BrokenLanesRemoveTheCarWithOneLogLine) {
    struct Case {
        const char* name;
        const char* lane0;
        const char* lane1;
        int laneNumber;
        bool dropCarPoint;
        const char* needle;
    };
    const Case cases[] = {
        {"empty lane", "EmptyLane", "EmptyLane", 0, false, "drives to point 0"},
        {"other lane shorter than current", "LaneA", "ShortLane", 0, false, "drives to point 1"},
        {"no CarPoint", "LaneA", "LaneB", 0, true, "no CarPoint"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        load();
        eng::LogCapture log(engine->log());
        if (c.dropCarPoint) engine->destroy(object("Front"));
        auto& w = startCar(c.lane0, c.lane1, c.laneNumber, false, c.dropCarPoint);
        tick();
        if (std::string(c.name) == "other lane shorter than current") {
            w.LaneNumber = 1;  // point 1 on a lane of one point
            tick();
        }
        test::advance(*engine, 0.1);
        EXPECT_EQ(engine->find("Car"), nullptr);
        EXPECT_EQ(log.count(c.needle), 1);
        EXPECT_EQ(log.count("the car is removed"), 1);
    }
}

}  // namespace
