// Scoring of knocks, the floating numbers and the bare ragdoll switch, on small fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dismount/DismountWorld.h"
#include "dismount/RagdollPartScript.h"
#include "dismount/ScoreTextScript.h"
#include "dismount/StairDismount.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/physics/Contact.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/SceneManager.h"
#include "support/TestSupport.h"

namespace {

// Fixture with an engine and scene of its own for each test, since the test framework builds a new
// fixture object every time. The frame run in SetUp comes after the load, so each test starts from
// a scene that has already been stepped once.
struct Dismount : ::testing::Test {
    std::unique_ptr<eng::Engine> engine = test::makeDismountEngine(test::fixturesDir());
    void SetUp() override {
        // A failed load ends SetUp here, and the framework then skips the test body, so no test
        // goes on to look up objects in an empty scene.
        ASSERT_TRUE(engine->scenes().loadNow("present_dismount.json"));
        engine->frame(0.02);
    }
    // The result is dereferenced unchecked, so the name must exist in the loaded scene.
    eng::GameObject& object(const char* name) { return *engine->find(name); }
    eng::RigidBody& body(const char* name) { return object(name).requireComponent<eng::RigidBody>(); }
    game::StairDismount& main() { return object("Doll").requireComponent<game::StairDismount>(); }
    // Lists the live floating numbers in the engine's own object order. The tests take back() as
    // the newest, so they rely on new objects being listed last. Destroyed objects may still be in
    // the engine's list and are left out. The pointers are borrowed, so fetch them again after
    // running frames.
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
    // The third child is reached by its index and must carry no scorer, and neither must the
    // Stranger, which is looked up on its own.
    const eng::GameObject& stowed = object("Doll").transform().child(2).gameObject();
    EXPECT_EQ(stowed.getComponent<game::RagdollPartScript>(), nullptr);
    EXPECT_EQ(object("Stranger").getComponent<game::RagdollPartScript>(), nullptr);
}

TEST_F(Dismount, PointsAreTheKnockSpeedRoundedHalfToEvenTimesAHundred) {
    struct Case {
        float speed;
        int points;
    };
    // Speeds ending in .5 pin the rounding: 5.5 and 6.5 both go to 6 and give 600, while 7.5 goes
    // to 8 and gives 800. A speed of 4.0 gives nothing although it would round to 4, so slow
    // knocks are dropped rather than scored low.
    const Case cases[] = {{4.0f, 0}, {4.6f, 500}, {5.5f, 600}, {6.5f, 600}, {7.5f, 800}, {12.0f, 1200}};
    auto& scorer = object("PartA").requireComponent<game::RagdollPartScript>();
    eng::GameObject& wall = object("Stranger");
    for (const Case& c : cases) {
        // Score and numbers pile up across the cases because no frame runs in between, so each
        // case compares against the values just before it.
        const int before = main().score;
        const size_t shown = numbers().size();
        // The contact is built by hand and passed straight to the scorer. No physics step can
        // alter the speed, which is exactly the length of relativeVelocity.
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
        // This has to be fatal, because back() below needs a number to exist.
        ASSERT_EQ(numbers().size(), shown + 1) << c.speed;
        eng::GameObject& number = *numbers().back();
        EXPECT_EQ(number.requireComponent<eng::TextMesh>().text, std::to_string(c.points));
        // Keeps the template's rotation and sits one unit along its own up from the part.
        const eng::Quat turned = eng::math::euler({0, 0, 90});
        // With the template turned a quarter about z, its own up points sideways, so a number
        // placed along the world's up would miss this spot.
        EXPECT_LT(eng::math::distance(number.transform().position(),
                                      object("PartA").transform().position() + turned * eng::math::kUp),
                  1e-5f);
    }
}

TEST_F(Dismount, TheScoreStopsAtTheLargestIntInsteadOfOverflowing) {
    auto& scorer = object("PartA").requireComponent<game::RagdollPartScript>();
    eng::GameObject& wall = object("Stranger");
    // Sends one knock and returns the text of the newest number, so the speed must be high enough
    // to score.
    auto knock = [&](float speed) {
        eng::Contact contact;
        contact.gameObject = &wall;
        contact.collider = wall.getComponent<eng::Collider>();
        contact.rigidbody = wall.getComponent<eng::RigidBody>();
        contact.relativeVelocity = {0.0f, -speed, 0.0f};
        scorer.onContactBegin(contact);
        return numbers().back()->requireComponent<eng::TextMesh>().text;
    };
    // Leaves room for 1000 points. A knock of 1200 would pass the limit by 200, so the total stops
    // at the limit while the number still shows the full 1200.
    main().score = INT32_MAX - 1000;
    EXPECT_EQ(knock(12.0f), "1200");
    EXPECT_EQ(main().score, INT32_MAX);
    // A speed whose points alone pass the int range.
    EXPECT_EQ(knock(3.0e7f), std::to_string(INT32_MAX));
    // At 3.0e7 the rounded speed still fits an int and the multiplication by 100 goes past it;
    // here the speed itself is already too large to convert.
    EXPECT_EQ(knock(1.0e30f), std::to_string(INT32_MAX));
    EXPECT_EQ(main().score, INT32_MAX);
}

TEST_F(Dismount, KnocksBetweenBonesOfOneCharacterScoreNothingAndKnocksFromOutsideDo) {
    body("PartB").setVelocity({-8, 0, 0});
    test::advance(*engine, 0.5);
    // Shows that PartB really struck PartA, so the zero score below comes from the rule about
    // bones of one character and not from a miss.
    ASSERT_GT(eng::math::length(body("PartA").velocity()), 1.0f) << "the bones never met";
    EXPECT_EQ(main().score, 0);
    EXPECT_TRUE(numbers().empty());

    // Park the two bones and throw an outsider at one of them at 8 units per second.
    for (const char* name : {"PartA", "PartB"}) body(name).setVelocity({0, 0, 0});
    // The bones are set 3 units apart and at rest. The Stranger starts 2 units from PartA and
    // would cover 4 units in the half second at speed 8, enough to reach it.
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
    // The first frame adds rise but no fade, so half a second later alpha is 0.5 while the rise is
    // 0.02 + 0.5 = 0.52, at one unit per second.
    test::advance(*engine, 0.5);
    EXPECT_NEAR(alpha(), 0.5f, 1e-5f);
    EXPECT_LT(eng::math::distance(number.transform().position(), start + up * 0.52f), 1e-4f);
    test::advance(*engine, 0.48);
    EXPECT_NEAR(alpha(), 0.02f, 1e-5f);
    EXPECT_EQ(numbers().size(), 1u);
    engine->frame(0.02);  // 1 s after it appeared
    // Asks the engine for the list again instead of using the reference, whose object may be gone
    // by now.
    EXPECT_TRUE(numbers().empty());
}

TEST_F(Dismount, SpaceHandsTheBareSwitchToPhysicsForGood) {
    // Checked beforehand so that the change to non-kinematic below can be put down to the key
    // press.
    EXPECT_TRUE(body("Limb").isKinematic);
    engine->subsystem<eng::Input>().injectKeyDown(eng::Key::Space);
    engine->frame(0.02);
    EXPECT_FALSE(body("Limb").isKinematic);
    EXPECT_FALSE(object("Switch").requireComponent<eng::Animator>().enabled());
    // Releasing and pressing again makes a second press, which must not toggle the limb back to
    // kinematic.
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
        // Text and position are set before the next frame, since a number finds its clear place in
        // its first frame.
        eng::GameObject& n = engine->instantiate(engine->assets().templateRoot("present_score_spacing.json"));
        n.requireComponent<eng::TextMesh>().text = std::to_string(points);
        n.transform().setPosition(at);
        return n;
    }
    /// The numbers alive, by their text.
    std::map<std::string, eng::GameObject*> shown() {
        // Keyed by text, so two live numbers with the same points would collapse into one entry.
        // Tests here give each number different points.
        std::map<std::string, eng::GameObject*> out;
        for (const auto& o : engine->objects())
            if (!o->destroyed() && o->getComponent<game::ScoreTextScript>())
                out[o->requireComponent<eng::TextMesh>().text] = o.get();
        return out;
    }
    /// Where the camera draws a number: its centre, and its line height and digits' width there.
    struct Box {
        float x, y, w, h;
    };
    Box box(const eng::GameObject& n) {
        const eng::Camera& camera = *eng::Camera::main(*engine);
        const auto& mesh = n.requireComponent<eng::TextMesh>();
        const eng::Vec3 p = camera.worldToScreenPoint(n.transform().position());
        // Pixels per world unit at the number's depth: the view there is 2 * z * tan(fov / 2)
        // units high. With a 90 degree view 1000 pixels high, depth 5 gives 100 pixels per unit,
        // so a size of 0.5 makes a 50 pixel line and "500" is 0.6 * 50 * 3 = 90 pixels wide. The
        // depth must be positive.
        const float perUnit =
            static_cast<float>(camera.pixelHeight()) / (2.0f * p.z * std::tan(glm::radians(camera.fieldOfView) * 0.5f));
        const float h = mesh.size * perUnit;
        return {p.x, p.y, 0.6f * h * static_cast<float>(mesh.text.size()), h};
    }
    // Boxes overlap when their centres are closer than half their summed sizes on both axes.
    // Widths of 90 and 120 overlap across when less than 105 apart; edges that just touch do not
    // count.
    static bool drawnOver(const Box& a, const Box& b) {
        return std::abs(a.x - b.x) < 0.5f * (a.w + b.w) && std::abs(a.y - b.y) < 0.5f * (a.h + b.h);
    }
};

TEST_F(Numbers, EveryKnockFloatsItsOwnNumberClearOfTheOthersForItsOwnSecond) {
    // The second knock comes 0.3 s after the first, placed relative to where the first is then.
    struct Case {
        const char* what;
        // Maps the first number's current position to the place of the second knock.
        std::function<eng::Vec3(const eng::Vec3&)> at;
        // Whether the second number has to give way or must stay where it was knocked.
        bool moves;
    } cases[] = {
        {"on top of it", [](const eng::Vec3& p) { return p; }, true},
        {"a tenth lower and a little across", [](const eng::Vec3& p) { return p + eng::Vec3(0.1f, -0.1f, 0); }, true},
        {"nearer the camera on the same line of sight", [](const eng::Vec3& p) { return p * 0.6f; }, true},
        // Placed below it, the nearer one rises faster on screen and must give way again.
        {"nearer the camera and a little lower", [](const eng::Vec3& p) { return p * 0.6f - eng::Vec3(0, 0.03f, 0); },
         true},
        {"a unit behind it along the view", [](const eng::Vec3& p) { return p + eng::Vec3(0, 0, 1); }, true},
        {"a unit across the view", [](const eng::Vec3& p) { return p + eng::Vec3(1, 0, 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reloads the scene for each case, so numbers from the case before cannot take part.
        SetUp();
        knock(500, {0, 0, 5});
        engine->frame(0.02);
        // Taken after the first frame, since a number's second counts from there and not from its
        // creation.
        const double firstStart = engine->time().time();
        test::advance(*engine, 0.3);
        const eng::Vec3 knocked = c.at(shown().at("500")->transform().position());
        eng::GameObject& second = knock(600, knocked);
        EXPECT_EQ(second.requireComponent<eng::TextMesh>().color.a, 0.0f) << "drawn before it found its place";
        engine->frame(0.02);
        const double secondStart = engine->time().time();
        // Takes off the 0.02 units risen in this one frame, leaving just the shift made to get
        // clear.
        const float moved = eng::math::distance(second.transform().position() - eng::Vec3(0, 0.02f, 0), knocked);
        if (c.moves) {
            EXPECT_GT(moved, 0.0f);
            EXPECT_LT(moved, 0.4f) << "a line and a gap at most: it stays by its part";
        } else {
            EXPECT_LT(moved, 1e-5f);
        }
        // Follows both numbers frame by frame until they are gone. The second starts 0.32 s after
        // the first, so it ends its life alone, and its fade must not depend on the other.
        for (;;) {
            const auto now = shown();
            const double t = engine->time().time();
            const double firstAge = t - firstStart, secondAge = t - secondStart;
            // The small margin absorbs rounding in the summed frame times, so the frame that lands
            // on one second counts as the end.
            EXPECT_EQ(now.count("500"), firstAge < 1.0 - 1e-6 ? 1u : 0u) << firstAge;
            EXPECT_EQ(now.count("600"), secondAge < 1.0 - 1e-6 ? 1u : 0u) << secondAge;
            if (now.count("600")) {
                const float alpha = now.at("600")->requireComponent<eng::TextMesh>().color.a;
                EXPECT_NEAR(alpha, 1.0 - secondAge, 1e-4) << "its own fade, from its own start";
            }
            if (now.size() == 2) {
                EXPECT_FALSE(drawnOver(box(*now.at("500")), box(*now.at("600")))) << firstAge;
            }
            // Leaves after the checks, so the frame in which the last number disappears is tested
            // too.
            if (now.empty()) break;
            engine->frame(0.02);
        }
    }
}

TEST_F(Numbers, ATumbleOfKnocksAtOnceLaysNoNumberOverAnother) {
    const int points[] = {500, 600, 700, 800, 900, 1000, 1100};
    // The remainder by 3 spreads the knocks over x offsets of 0, 0.05 and 0.1 at the same height
    // and depth. All seven exist before the next frame, so they must find their places within that
    // single frame.
    for (int p : points) knock(p, {0.05f * static_cast<float>(p % 3), 0, 5});
    engine->frame(0.02);
    const auto now = shown();
    ASSERT_EQ(now.size(), std::size(points));
    // Starting the inner loop one past the outer compares each pair once, 21 pairs for the seven
    // numbers.
    for (auto a = now.begin(); a != now.end(); ++a)
        for (auto b = std::next(a); b != now.end(); ++b)
            EXPECT_FALSE(drawnOver(box(*a->second), box(*b->second))) << a->first << " " << b->first;
    // Half go up and half go down from the knock, so none is far from it.
    for (const auto& [text, n] : now) EXPECT_LT(std::abs(n->transform().position().y), 1.3f) << text;
}

}  // namespace
