/*
 * Drives a moving-car fixture and a side-logging fixture frame by frame, and checks how they react
 * to whatever comes into reach. A contact picks the throw's strength from where the runner's hips
 * stand, hands it to the runner's impact response, then locks the car by switching off its
 * collider and changing its constraints until 0.1 s have passed. Tests place runners by their
 * hips, step the engine, then read both the response and the lock. A new scene per case matters,
 * since a hit leaves the car locked.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "ragdoll/Car.h"
#include "ragdoll/RagdollWorld.h"

using eng::RigidbodyConstraints;
using eng::Vec3;
using game::RagdollState;
using test::RagdollWorld;

namespace {

// Subtracted from the wanted hips position to get the root's: hips at y 1 put the root at y 0.48.
constexpr Vec3 kHipsAboveRoot{0, 0.52f, 0};

// The pointers refer to objects inside `w`'s engine, so they are good only while the scene lives.
struct CarScene {
    RagdollWorld w;
    game::GameManager* gm;
    eng::GameObject* car;
    game::Car* impact;

    CarScene() {
        gm = &w.addRaceController();
        w.addFixture("ragdoll_car.json");
        car = w.engine().find("Car");
        impact = &car->requireComponent<game::Car>();
    }
    /// A runner whose hips stand at this world position.
    eng::GameObject& runnerWithHipsAt(const Vec3& hips) { return w.addRunner(hips - kHipsAboveRoot); }
    game::RagdollHelprSupport& support(eng::GameObject& runner) {
        return RagdollWorld::hips(runner).requireComponent<game::RagdollHelprSupport>();
    }
    bool colliderOn() const { return car->requireComponent<eng::BoxCollider>().enabled(); }
    RigidbodyConstraints constraints() const { return car->requireComponent<eng::RigidBody>().constraints; }
};

}  // namespace

// The side comes from the z of the normalised offset to the hips, height included: for (0.3, 1, 2)
// that is 2 / 2.26, about 0.89, and the upward part is 10. For (2, 1, 0.05) it is 0.05 / 2.24,
// about 0.022, which counts as beside and halves it to 5.
TEST(Car, ThrowsAlongItsForwardFullyOnlyWhenTheRunnerIsInFront) {
    struct Case {
        Vec3 hips;
        float up;
    } cases[] = {
        {{0.3f, 1, 2}, 10.0f},  // n.z about 0.89: in front
        {{2, 1, 0.05f}, 5.0f},  // n.z about 0.022: beside
        {{0, 1, -2}, 5.0f},     // behind
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hips at " << c.hips.x << " " << c.hips.y << " " << c.hips.z);
        CarScene s;
        eng::GameObject& runner = s.runnerWithHipsAt(c.hips);
        s.w.engine().frame(0.02);
        auto& support = s.support(runner);
        EXPECT_EQ(RagdollWorld::helper(runner).state, RagdollState::ragdolled);
        // The forward part is the same in all three cases; the side changes only the upward part.
        EXPECT_EQ(support.impact, Vec3(0, 0, 2.25f));
        EXPECT_NEAR(support.Upfor.y, c.up, 1e-5f);
        EXPECT_TRUE(s.impact->isTouch);
        EXPECT_FALSE(s.colliderOn());
        EXPECT_EQ(s.constraints(), RigidbodyConstraints::FreezePositionY);
    }
}

// The second runner waits 12 units away, then moves in at 0.06. At 0.10 only 0.08 s have passed
// since the contact, so it must still be animated; the throw comes once the lock has ended.
TEST(Car, IgnoresFurtherContactsFor0_1Seconds) {
    CarScene s;
    eng::GameObject& first = s.runnerWithHipsAt({0, 1, 1.5f});
    eng::GameObject& second = s.runnerWithHipsAt({12, 1, 0});
    s.w.engine().frame(0.02);  // first contact, at 0.02
    ASSERT_EQ(RagdollWorld::helper(first).state, RagdollState::ragdolled);
    s.w.run(0.04);
    second.transform().setPosition(Vec3(-1.0f, 1.0f, 1.0f) - kHipsAboveRoot);  // in reach 0.05 s later
    s.w.run(0.04);
    EXPECT_EQ(RagdollWorld::helper(second).state, RagdollState::animated);
    EXPECT_TRUE(s.impact->isTouch);
    s.w.run(0.02);  // 0.12: the lock is over
    EXPECT_FALSE(s.impact->isTouch);
    EXPECT_TRUE(s.colliderOn());
    EXPECT_EQ(s.constraints(), ~RigidbodyConstraints::FreezePositionY);
    s.w.run(0.02);
    EXPECT_EQ(RagdollWorld::helper(second).state, RagdollState::ragdolled);
}

TEST(Car, StrikesARagdolledRunnerWithoutThrowingIt) {
    CarScene s;
    // Starts out of reach so that it can be made a ragdoll before the car touches it.
    eng::GameObject& runner = s.runnerWithHipsAt({0, 1, 12});
    s.w.engine().frame(0.02);
    RagdollWorld::helper(runner).ragdolled(true);
    // Without gravity the loose bodies stay at the height where the test puts them.
    RagdollWorld::hips(runner).requireComponent<eng::RigidBody>().setUseGravity(false);
    for (auto* b : runner.getComponentsInChildren<eng::RigidBody>()) b->setUseGravity(false);
    runner.transform().setPosition(Vec3(0, 1, 1.5f) - kHipsAboveRoot);
    // Physics drives a ragdolled runner's bodies, so the hips body is placed as well as the root.
    RagdollWorld::hips(runner).requireComponent<eng::RigidBody>().setPosition({0, 1, 1.5f});
    s.w.engine().frame(0.02);
    EXPECT_TRUE(s.impact->isTouch);
    EXPECT_FALSE(s.colliderOn());
    EXPECT_FALSE(s.support(runner).isForce);
}

// The runner behind would get 5 during the race but gets 10 here. The second one is struck within
// 0.1 s of the first, which a lock would have prevented.
TEST(Car, AfterTheRaceIsDecidedEveryContactThrowsInFull) {
    CarScene s;
    s.gm->isGameOver = true;
    const RigidbodyConstraints before = s.constraints();
    eng::GameObject& behind = s.runnerWithHipsAt({0, 1, -2});
    eng::GameObject& later = s.runnerWithHipsAt({12, 1, 0});
    s.w.engine().frame(0.02);
    EXPECT_EQ(RagdollWorld::helper(behind).state, RagdollState::ragdolled);
    EXPECT_NEAR(s.support(behind).Upfor.y, 10.0f, 1e-5f);
    EXPECT_FALSE(s.impact->isTouch);
    EXPECT_TRUE(s.colliderOn());
    EXPECT_EQ(s.constraints(), before);
    later.transform().setPosition(Vec3(1.0f, 1.0f, 0.5f) - kHipsAboveRoot);
    s.w.run(0.04);
    EXPECT_EQ(RagdollWorld::helper(later).state, RagdollState::ragdolled);  // no lock
}

TEST(Car, ATaggedPartWithoutImpactResponseJamsTheCar) {
    CarScene s;
    eng::GameObject& post = s.w.engine().createObject("Post");
    post.setTag("Player");
    post.transform().setPosition({0, 1, 1.5f});
    post.addComponent<eng::RigidBody>().isKinematic = true;
    post.addComponent<eng::BoxCollider>();
    // Three times the lock's length, so a timed release would have shown by now.
    s.w.run(0.3);
    EXPECT_TRUE(s.impact->isTouch);
    EXPECT_FALSE(s.colliderOn());
}

TEST(hitter, LogsTheSideOfAnRCToucher) {
    struct Case {
        Vec3 at;
        const char* tag;
        const char* line;
    } cases[] = {
        {{0, 0, 1}, "RC", "FRONT"},       {{1, 0, 0}, "RC", "RIGHT"}, {{-1, 0, 0}, "RC", "LEFT"},
        {{0.2f, 0, -1}, "RC", "BACK"},    {{0, 1, 0}, "RC", nullptr},  // straight above: no side
        {{0, 0, 1}, "Untagged", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y << " " << c.at.z << " " << c.tag);
        RagdollWorld w;
        w.addFixture("ragdoll_hitter.json");
        eng::GameObject& toucher = *w.engine().find("Toucher");
        toucher.setTag(c.tag);
        toucher.transform().setPosition(c.at);
        eng::LogCapture log(w.engine().log());
        w.run(0.1);
        // Counts all four words, so a second side logged for the same contact fails the case too.
        int sides = 0;
        for (const char* s : {"FRONT", "BACK", "LEFT", "RIGHT"})
            for (const auto& l : log.lines()) sides += l.text == s;
        EXPECT_EQ(sides, c.line ? 1 : 0);
        if (c.line) {
            EXPECT_EQ(log.count(c.line), 1);
        }
    }
}
