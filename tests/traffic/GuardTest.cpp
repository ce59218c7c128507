#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "traffic/DontGoThroughThings.h"
#include "traffic/SimpleCar.h"
#include "traffic/TrafficFixture.h"

namespace {

using eng::Vec3;
using test::TrafficTest;

struct TriggerProbe : eng::Component {
    std::vector<eng::Collider*> entered;
    void onTriggerEnter(eng::Collider& c) override { entered.push_back(&c); }
};

class GuardTest : public TrafficTest {
protected:
    void SetUp() override {
        TrafficTest::SetUp();
        engine->types().add<TriggerProbe>("TriggerProbe");
    }
    game::DontGoThroughThings& guard(const std::string& name) {
        return *object(name).getComponent<game::DontGoThroughThings>();
    }
    /// Moves the body's object by dx along x and runs one physics tick.
    void moveAndTick(const std::string& name, float dx) {
        object(name).transform().translate({dx, 0, 0});
        tick();
    }
};

TEST_F(GuardTest, ExtentsComeFromTheSmallestHalfSize) {
    load("traffic_guard.json");
    tick();
    auto& g = guard("Slab");
    EXPECT_FLOAT_EQ(g.minimumExtent, 0.1f);
    EXPECT_FLOAT_EQ(g.partialExtent, 0.09f);
    EXPECT_FLOAT_EQ(g.sqrMinimumExtent, 0.01f);
}

// Moving exactly the smallest half-size casts no ray (the thin wall is passed); a little more
// casts one and pulls the body back in front of the wall.
TEST_F(GuardTest, ActsOnlyBeyondTheSmallestHalfSize) {
    struct Case {
        float dx;
        float expectedX;
    };
    for (const Case c : {Case{0.1f, 0.1f}, Case{0.11f, 0.045f - 0.09f}, Case{0.05f, 0.05f}}) {
        SCOPED_TRACE(c.dx);
        SetUp();
        load("traffic_guard.json");
        tick();
        moveAndTick("Slab", c.dx);
        EXPECT_NEAR(object("Slab").transform().position().x, c.expectedX, 1e-4f);
        EXPECT_EQ(guard("Slab").previousPosition, object("Slab").transform().position());
    }
}

TEST_F(GuardTest, PullsBackInFrontOfASolidCollider) {
    load("traffic_guard.json");
    tick();
    moveAndTick("Cube", 0.5f);  // the wall's face lies 0.3 along the path; partialExtent 0.18
    EXPECT_NEAR(object("Cube").transform().position().x, 10.12f, 1e-4f);
    EXPECT_NEAR(guard("Cube").previousPosition.x, 10.12f, 1e-4f);
}

TEST_F(GuardTest, TellsATriggerOnThePathAndKeepsThePosition) {
    load("traffic_guard.json");
    tick();
    auto& probe = *object("Gate").getComponent<TriggerProbe>();
    probe.entered.clear();  // the physics world itself may report the overlap later
    moveAndTick("Cube2", 0.5f);
    ASSERT_FALSE(probe.entered.empty());
    EXPECT_EQ(probe.entered.front(), object("Cube2").getComponent<eng::Collider>());
    EXPECT_NEAR(object("Cube2").transform().position().x, 20.5f, 1e-5f);
}

TEST_F(GuardTest, WithoutBodyOrColliderTheGuardLogsOnceAndStandsDown) {
    eng::LogCapture log(engine->log());
    load("traffic_guard.json");
    test::advance(*engine, 0.2);
    EXPECT_EQ(log.count("DontGoThroughThings on 'Bare'"), 1);
    EXPECT_FALSE(guard("Bare").enabled());
}

TEST_F(TrafficTest, SimpleCarMovesByFrameTimeTurnsOnArrivalAndLeavesAfterTheLastPoint) {
    eng::LogCapture log(engine->log());
    load("traffic_simple.json");
    auto& car = *object("Mover").getComponent<game::SimpleCar>();
    auto keep = car.shared_from_this();
    engine->frame(0.02);  // on point 0: arrives and moves 5 x 0.02 towards point 1
    EXPECT_EQ(car.current, 1);
    EXPECT_NEAR(car.transform().position().z, 0.1f, 1e-6f);
    int frames = 1;
    float yaw = 0;
    while (engine->find("Mover") && frames < 100) {
        yaw = car.transform().eulerAngles().y;
        engine->frame(0.02);
        ++frames;
        if (engine->find("Mover")) {
            EXPECT_EQ(car.current, 1);
        }
    }
    // Within 0.2 of point 1 after 8 or 9 frames (float steps of 0.1): arrival, then removal.
    EXPECT_GE(frames, 9);
    EXPECT_LE(frames, 10);
    EXPECT_NEAR(yaw, 0.0f, 1e-3f);
    EXPECT_EQ(car.current, 0);
    // A mover without points says so and removes itself.
    EXPECT_EQ(engine->find("Lost"), nullptr);
    EXPECT_EQ(log.count("SimpleCar on 'Lost'"), 1);
}

}  // namespace
