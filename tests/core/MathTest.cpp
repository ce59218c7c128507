#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "support/TestSupport.h"

namespace m = eng::math;
using eng::Quat;
using eng::Vec3;

namespace {
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, InterpolationClampsAndEndsExactly) {
    // Values the race relies on: progress bars and zoom ends compare the end value exactly.
    const struct {
        float a, b, t, want;
    } rows[] = {{60, 35, 1, 35}, {35, 60, 1, 60}, {0.1f, 0.7f, 1, 0.7f}, {2, 4, 0.5f, 3}, {2, 4, -1, 2}, {2, 4, 7, 4}};
    for (const auto& r : rows) EXPECT_EQ(m::lerp(r.a, r.b, r.t), r.want) << r.a << " " << r.b << " " << r.t;
    EXPECT_FLOAT_EQ(m::lerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(m::lerpAngle(10, 350, 0.5f), 0);
}

TEST(Math, DegenerateDirectionsGiveTheIdentityOrZero) {
    EXPECT_EQ(m::normalized(Vec3(1e-6f, 0, 0)), Vec3(0));
    EXPECT_EQ(m::fromToRotation(Vec3(0), Vec3(1, 0, 0)), Quat(1, 0, 0, 0));
    EXPECT_EQ(m::lookRotation(Vec3(0)), Quat(1, 0, 0, 0));
    expectNear(m::lookRotation(Vec3(1, 0, 0)) * m::kForward, Vec3(1, 0, 0));
    EXPECT_TRUE(m::approxEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.000001f)));
    EXPECT_FALSE(m::approxEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.001f)));
}

TEST(Math, TurnsBetweenHorizontalDirectionsStayAboutWorldUp) {
    // Near-opposite pairs included: a half turn about a horizontal axis would turn a runner upside down.
    auto yawDir = [](float degrees) { return m::euler(Vec3(0, degrees, 0)) * m::kForward; };
    const struct {
        float from, to;
    } rows[] = {{90, -90}, {-90, 90}, {90.01f, -90}, {90.05f, -89.97f}, {270.03f, 90},
                {0, 180},  {45, 225}, {0, 179.99f},  {10, 120},         {90, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.from << " -> " << r.to);
        const Vec3 a = yawDir(r.from), b = yawDir(r.to);
        const Quat q = m::fromToRotation(a, b);
        expectNear(q * m::kUp, m::kUp);
        expectNear(q * a, b, 2e-3f);
    }
    // Vertical opposites still turn round.
    expectNear(m::fromToRotation(m::kUp, -m::kUp) * m::kUp, -m::kUp);
    expectNear(m::fromToRotation(-m::kUp, m::kUp) * -m::kUp, m::kUp);
}

TEST(Math, EulerAnglesApplyZThenXThenYAndRoundTrip) {
    // Left-handed, y up: yaw 90 turns forward (+z) to +x; pitch 90 turns forward to -y.
    expectNear(m::euler(Vec3(0, 90, 0)) * m::kForward, Vec3(1, 0, 0));
    expectNear(m::euler(Vec3(90, 0, 0)) * m::kForward, Vec3(0, -1, 0));
    Quat q = m::euler(Vec3(30, 40, 50));
    Quat zxy = m::euler(Vec3(0, 40, 0)) * m::euler(Vec3(30, 0, 0)) * m::euler(Vec3(0, 0, 50));
    expectNear(q * Vec3(1, 2, 3), zxy * Vec3(1, 2, 3));
    expectNear(m::eulerAngles(q), Vec3(30, 40, 50), 1e-3f);
}

TEST(Math, RoundingAndTheDistanceFormat) {
    const struct {
        double v;
        int even;
    } evens[] = {{0.5, 0},         {1.5, 2},          {2.5, 2},
                 {-0.5, 0},        {-1.5, -2},        {2.4, 2},
                 {1e300, INT_MAX}, {-1e300, INT_MIN}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& r : evens) EXPECT_EQ(m::roundToEven(r.v), r.even) << r.v;
    const struct {
        double v;
        const char* text;
    } formats[] = {{1450, "1450"}, {320, "0320"}, {0.4, "0000"}, {12.5, "0013"}, {123456, "123456"}, {0, "0000"}};
    for (const auto& r : formats) EXPECT_EQ(m::format0000(r.v), r.text) << r.v;
}

TEST(Math, SmoothDampNeverOvershootsAndStopsOnTheGoal) {
    Vec3 pos(0), vel(0);
    const Vec3 goal(10, 0, 0);
    float last = 0;
    for (int i = 0; i < 400; ++i) {
        pos = m::smoothDamp(pos, goal, vel, 0.3f, 0.02f);
        EXPECT_LE(pos.x, 10.0f);
        EXPECT_GE(pos.x, last);
        last = pos.x;
    }
    EXPECT_NEAR(pos.x, 10, 1e-3);
    // A huge step lands on the goal and zeroes the velocity.
    Vec3 v2(5, 0, 0);
    Vec3 p2 = m::smoothDamp(Vec3(9.9f, 0, 0), goal, v2, 0.3f, 10.0f);
    EXPECT_EQ(p2, goal);
    EXPECT_EQ(v2, Vec3(0));
}

TEST(Transforms, WorldAndLocalPosesAgree) {
    auto e = test::makeEngine();
    auto& parent = e->createObject("parent");
    auto& child = e->createObject("child", &parent.transform());
    parent.transform().setPosition(Vec3(1, 2, 3));
    parent.transform().setRotation(m::euler(Vec3(0, 90, 0)));
    parent.transform().setLocalScale(Vec3(2));
    child.transform().setLocalPosition(Vec3(0, 0, 1));
    expectNear(child.transform().position(), Vec3(3, 2, 3));  // forward of the parent is +x, scaled by 2
    expectNear(child.transform().forward(), Vec3(1, 0, 0));
    expectNear(parent.transform().inverseTransformPoint(Vec3(3, 2, 3)), Vec3(0, 0, 1));
    uint64_t stamp = child.transform().changeStamp();
    parent.transform().translate(Vec3(0, 1, 0));
    EXPECT_GT(child.transform().changeStamp(), stamp);
    expectNear(child.transform().position(), Vec3(3, 3, 3));
    child.transform().setParent(nullptr, true);
    expectNear(child.transform().position(), Vec3(3, 3, 3));
    EXPECT_EQ(&child.transform().root(), &child.transform());
    EXPECT_THROW(parent.transform().setParent(&parent.transform()), std::invalid_argument);
    child.transform().lookAt(Vec3(3, 3, 10));
    expectNear(child.transform().forward(), Vec3(0, 0, 1));
}

namespace {
struct CountingListener : eng::TransformListener {
    int heard = 0;
    void transformChanged(eng::Transform&) override { ++heard; }
};
}  // namespace

TEST(Transforms, WritesDownAChainEndAsTheSameWritesReadOneByOne) {
    // A chain hips -> spine -> head, written parents first as the animator does, twice: one with
    // the head read after every write (each write marks a clean chain), one with reads only as the
    // row says (later writes meet a chain still dirty from the earlier ones). Every write must move
    // the stamp of everything below it and reach every listener below it either way.
    const struct {
        const char* what;
        bool readBetween;
    } rows[] = {{"no read between", false}, {"the head read between", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        auto e = test::makeEngine();
        eng::Transform* chains[2][3];
        for (auto& chain : chains) {
            chain[0] = &e->createObject("hips").transform();
            chain[1] = &e->createObject("spine", chain[0]).transform();
            chain[2] = &e->createObject("head", chain[1]).transform();
        }
        CountingListener atHead, atSpine;
        chains[1][2]->addListener(atHead);
        chains[1][1]->addListener(atSpine);
        const Quat bend = m::euler({20, 0, 0});
        for (int i = 0; i < 3; ++i) {
            uint64_t before[3];
            for (int k = 0; k < 3; ++k) before[k] = chains[1][k]->changeStamp();
            chains[0][i]->setLocalPose({0, 1, 0}, bend);
            (void)chains[0][2]->position();
            chains[1][i]->setLocalPose({0, 1, 0}, bend);
            if (r.readBetween) (void)chains[1][2]->position();
            for (int k = 0; k < 3; ++k) {
                if (k < i) EXPECT_EQ(chains[1][k]->changeStamp(), before[k]) << i << " " << k;
                else EXPECT_GT(chains[1][k]->changeStamp(), before[k]) << i << " " << k;
            }
        }
        EXPECT_EQ(atHead.heard, 3);
        EXPECT_EQ(atSpine.heard, 2);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(chains[1][i]->position(), chains[0][i]->position()) << i;
            EXPECT_EQ(chains[1][i]->rotation(), chains[0][i]->rotation()) << i;
        }

        // Moved under the other chain, the spine and head hear that chain's writes, not the old one's.
        chains[1][1]->setParent(chains[0][0]);
        atHead.heard = atSpine.heard = 0;
        chains[1][0]->setLocalPose({0, 2, 0}, bend);
        EXPECT_EQ(atHead.heard, 0);
        const uint64_t headBefore = chains[1][2]->changeStamp();
        chains[0][0]->setLocalPose({0, 2, 0}, bend);
        EXPECT_EQ(atHead.heard, 1);
        EXPECT_EQ(atSpine.heard, 1);
        EXPECT_GT(chains[1][2]->changeStamp(), headBefore);
        chains[1][2]->removeListener(atHead);
        chains[1][1]->removeListener(atSpine);
        chains[0][0]->setLocalPose({0, 3, 0}, bend);
        EXPECT_EQ(atHead.heard, 1);
    }
}
