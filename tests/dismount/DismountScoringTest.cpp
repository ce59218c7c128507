// Scoring of knocks, the floating numbers and the bare ragdoll switch, on small fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dismount/DismountWorld.h"
#include "dismount/RagdollPartScript.h"
#include "dismount/ScoreTextJoin.h"
#include "dismount/ScoreTextScript.h"
#include "dismount/StairDismount.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/physics/Contact.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/SceneManager.h"
#include "support/TestSupport.h"

namespace {

struct Dismount : ::testing::Test {
    std::unique_ptr<eng::Engine> engine = test::makeDismountEngine(test::fixturesDir());
    void SetUp() override {
        ASSERT_TRUE(engine->scenes().loadNow("present_dismount.json"));
        engine->frame(0.02);
    }
    eng::GameObject& object(const char* name) { return *engine->find(name); }
    eng::RigidBody& body(const char* name) { return object(name).requireComponent<eng::RigidBody>(); }
    game::StairDismount& main() { return object("Doll").requireComponent<game::StairDismount>(); }
    std::vector<eng::GameObject*> numbers() {
        std::vector<eng::GameObject*> out;
        for (const auto& o : engine->objects())
            if (!o->destroyed() && o->getComponent<game::ScoreTextScript>()) out.push_back(o.get());
        return out;
    }
};

TEST_F(Dismount, EveryActiveBodyPartReportsToTheController) {
    for (const char* name : {"PartA", "PartB"}) {
        auto* scorer = object(name).getComponent<game::RagdollPartScript>();
        ASSERT_NE(scorer, nullptr) << name;
        EXPECT_EQ(scorer->mainScript.tryGet(), &main());
    }
    const eng::GameObject& stowed = object("Doll").transform().child(2).gameObject();
    EXPECT_EQ(stowed.getComponent<game::RagdollPartScript>(), nullptr);
    EXPECT_EQ(object("Stranger").getComponent<game::RagdollPartScript>(), nullptr);
}

TEST_F(Dismount, PointsAreTheKnockSpeedRoundedHalfToEvenTimesAHundred) {
    struct Case {
        float speed;
        int points;
    };
    const Case cases[] = {{4.0f, 0}, {4.6f, 500}, {5.5f, 600}, {6.5f, 600}, {7.5f, 800}, {12.0f, 1200}};
    auto& scorer = object("PartA").requireComponent<game::RagdollPartScript>();
    eng::GameObject& wall = object("Stranger");
    for (const Case& c : cases) {
        const int before = main().score;
        const size_t shown = numbers().size();
        eng::Contact contact;
        contact.gameObject = &wall;
        contact.collider = wall.getComponent<eng::Collider>();
        contact.rigidbody = wall.getComponent<eng::RigidBody>();
        contact.relativeVelocity = {0.0f, -c.speed, 0.0f};
        scorer.onContactBegin(contact);
        EXPECT_EQ(main().score - before, c.points) << c.speed;
        if (c.points == 0) {
            EXPECT_EQ(numbers().size(), shown) << c.speed;
            continue;
        }
        ASSERT_EQ(numbers().size(), shown + 1) << c.speed;
        eng::GameObject& number = *numbers().back();
        EXPECT_EQ(number.requireComponent<eng::TextMesh>().text, std::to_string(c.points));
        // Keeps the template's rotation and sits one unit along its own up from the part.
        const eng::Quat turned = eng::math::euler({0, 0, 90});
        EXPECT_LT(eng::math::distance(number.transform().position(),
                                      object("PartA").transform().position() + turned * eng::math::kUp),
                  1e-5f);
    }
}

TEST_F(Dismount, TheScoreStopsAtTheLargestIntInsteadOfOverflowing) {
    auto& scorer = object("PartA").requireComponent<game::RagdollPartScript>();
    eng::GameObject& wall = object("Stranger");
    auto knock = [&](float speed) {
        eng::Contact contact;
        contact.gameObject = &wall;
        contact.collider = wall.getComponent<eng::Collider>();
        contact.rigidbody = wall.getComponent<eng::RigidBody>();
        contact.relativeVelocity = {0.0f, -speed, 0.0f};
        scorer.onContactBegin(contact);
        return numbers().back()->requireComponent<eng::TextMesh>().text;
    };
    main().score = INT32_MAX - 1000;
    EXPECT_EQ(knock(12.0f), "1200");
    EXPECT_EQ(main().score, INT32_MAX);
    // A speed whose points alone pass the int range.
    EXPECT_EQ(knock(3.0e7f), std::to_string(INT32_MAX));
    EXPECT_EQ(knock(1.0e30f), std::to_string(INT32_MAX));
    EXPECT_EQ(main().score, INT32_MAX);
}

TEST_F(Dismount, KnocksBetweenBonesOfOneCharacterScoreNothingAndKnocksFromOutsideDo) {
    body("PartB").setVelocity({-8, 0, 0});
    test::advance(*engine, 0.5);
    ASSERT_GT(eng::math::length(body("PartA").velocity()), 1.0f) << "the bones never met";
    EXPECT_EQ(main().score, 0);
    EXPECT_TRUE(numbers().empty());

    // Park the two bones and throw an outsider at one of them at 8 units per second.
    for (const char* name : {"PartA", "PartB"}) body(name).setVelocity({0, 0, 0});
    body("PartA").setPosition({0, 5, 0});
    body("PartB").setPosition({3, 5, 0});
    body("Stranger").setPosition({0, 5, -2});
    body("Stranger").setVelocity({0, 0, 8});
    test::advance(*engine, 0.5);
    EXPECT_EQ(main().score, 800);
    ASSERT_EQ(numbers().size(), 1u);
    EXPECT_EQ(numbers().front()->requireComponent<eng::TextMesh>().text, "800");
}

TEST_F(Dismount, NumberFadesOverItsFadeTimeRisingAlongItsOwnUpThenGoes) {
    engine->instantiate(engine->assets().templateRoot("present_score_text.json"));
    ASSERT_EQ(numbers().size(), 1u);
    eng::GameObject& number = *numbers().front();
    const eng::Vec3 start = number.transform().position();
    const eng::Vec3 up = number.transform().up();
    auto alpha = [&] { return number.requireComponent<eng::TextMesh>().color.a; };

    engine->frame(0.02);  // first frame: opaque, risen by one frame
    EXPECT_FLOAT_EQ(alpha(), 1.0f);
    test::advance(*engine, 0.5);
    EXPECT_NEAR(alpha(), 0.5f, 1e-5f);
    EXPECT_LT(eng::math::distance(number.transform().position(), start + up * 0.52f), 1e-4f);
    test::advance(*engine, 0.48);
    EXPECT_NEAR(alpha(), 0.02f, 1e-5f);
    EXPECT_EQ(numbers().size(), 1u);
    engine->frame(0.02);  // 1 s after it appeared
    EXPECT_TRUE(numbers().empty());
}

TEST_F(Dismount, SpaceHandsTheBareSwitchToPhysicsForGood) {
    EXPECT_TRUE(body("Limb").isKinematic);
    engine->subsystem<eng::Input>().injectKeyDown(eng::Key::Space);
    engine->frame(0.02);
    EXPECT_FALSE(body("Limb").isKinematic);
    EXPECT_FALSE(object("Switch").requireComponent<eng::Animator>().enabled());
    engine->subsystem<eng::Input>().injectKeyUp(eng::Key::Space);
    engine->subsystem<eng::Input>().injectKeyDown(eng::Key::Space);
    engine->frame(0.02);
    EXPECT_FALSE(body("Limb").isKinematic);
}

// Floating numbers in front of a camera at the origin that looks along +z.
struct Numbers : ::testing::Test {
    std::unique_ptr<eng::Engine> engine = test::makeDismountEngine(test::fixturesDir());
    void SetUp() override {
        ASSERT_TRUE(engine->scenes().loadNow("present_numbers.json"));
        engine->frame(0.02);
    }
    /// Floats a number up as a knock does: a copy of the template, its text, its place.
    eng::GameObject& knock(int points, const eng::Vec3& at) {
        eng::GameObject& n = engine->instantiate(engine->assets().templateRoot("present_score_join.json"));
        n.requireComponent<eng::TextMesh>().text = std::to_string(points);
        n.transform().setPosition(at);
        return n;
    }
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const auto& o : engine->objects())
            if (!o->destroyed() && o->getComponent<game::ScoreTextScript>())
                out.push_back(o->requireComponent<eng::TextMesh>().text);
        return out;
    }
};

TEST_F(Numbers, ANumberThatWouldOverlapAYoungOneOnScreenAddsItsPointsToIt) {
    const eng::Vec3 first{0, 0, 5};
    struct Case {
        const char* what;
        eng::Vec3 offset;
        double later;
        std::vector<std::string> shown;
    } cases[] = {
        {"on top of it", {0, 0, 0}, 0.0, {"1100"}},
        {"half a unit across the view", {0.5f, 0, 0}, 0.0, {"1100"}},
        {"a unit and more across the view", {1.2f, 0, 0}, 0.0, {"500", "600"}},
        {"a unit behind it along the view", {0, 0, 1.2f}, 0.0, {"1100"}},
        {"two units nearer the camera, drawn far larger", {0, 0, -2.0f}, 0.0, {"500", "600"}},
        {"on top of it half a second later", {0, 0, 0}, 0.5, {"500", "600"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        knock(500, first);
        test::advance(*engine, std::max(c.later, 0.02));
        eng::GameObject& second = knock(600, first + c.offset);
        EXPECT_EQ(second.requireComponent<eng::TextMesh>().color.a, 0.0f) << "drawn before it looked";
        engine->frame(0.02);
        EXPECT_EQ(shown(), c.shown);
    }
}

TEST_F(Numbers, AJoinedNumberFadesAgainFromTheJoin) {
    eng::GameObject& first = knock(500, {0, 0, 5});
    test::advance(*engine, 0.3);
    knock(600, {0, 0.3f, 5});
    engine->frame(0.02);
    ASSERT_EQ(shown(), std::vector<std::string>{"1100"});
    EXPECT_FLOAT_EQ(first.requireComponent<eng::TextMesh>().color.a, 1.0f);
    EXPECT_EQ(first.requireComponent<game::ScoreTextJoin>().points(), 1100);
    test::advance(*engine, 0.9);
    EXPECT_EQ(shown(), std::vector<std::string>{"1100"}) << "gone a fade time after it appeared, not after the join";
    test::advance(*engine, 0.12);
    EXPECT_TRUE(shown().empty());
}

}  // namespace
