// The dismount scene as shipped: taps through the main camera, the shove, the fall down the
// stairs, the floating numbers and the score label, and rounds of shove and get-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dismount/DismountWorld.h"
#include "dismount/ScoreTextScript.h"
#include "dismount/StairDismount.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Text.h"
#include "ragdoll/RagdollHelper.h"
#include "support/TestSupport.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// One run of the scene, standing for half a second before the test acts.
struct SceneRun {
    std::unique_ptr<eng::Engine> engine = test::makeDismountEngine(test::contentDir());
    void start(double dt = kFrame) {
        ASSERT_TRUE(engine->scenes().loadNow("scenes/dismount.json"))
            << ::testing::PrintToString(engine->scenes().lastErrors());
        test::advance(*engine, 0.5, dt);
    }
    eng::GameObject& object(const char* name) { return *engine->find(name); }
    game::StairDismount& main() { return *engine->find("Runner")->getComponent<game::StairDismount>(); }
    game::RagdollHelper& helper() { return *engine->find("Runner")->getComponent<game::RagdollHelper>(); }
    eng::Input& input() { return engine->subsystem<eng::Input>(); }
    /// Taps where the main camera sees a world point (input takes window positions, y down).
    void tapAt(const eng::Vec3& world) {
        const eng::Camera& camera = *eng::Camera::main(*engine);
        const eng::Vec3 p = camera.worldToScreenPoint(world);
        input().injectClick({p.x, static_cast<float>(camera.pixelHeight()) - p.y});
    }
    void pressSpace() {
        input().injectKeyDown(eng::Key::Space);
        input().injectKeyUp(eng::Key::Space);
    }
    eng::Transform& hips() { return object("Hips").transform(); }
    const eng::Camera& camera() { return *eng::Camera::main(*engine); }
    /// Colliders of the world (not the runner's own) that a small ball at p touches.
    int worldCollidersAt(const eng::Vec3& p, float radius) {
        int n = 0;
        for (const auto& c : engine->subsystem<eng::PhysicsWorld>().overlapSphere(p, radius))
            n += !c->transform().isChildOf(object("Runner").transform());
        return n;
    }
    /// The main camera has a part of the runner (hips, chest or head) in its picture with nothing
    /// of the world between: lying right under a step's edge, the hips alone may be hidden.
    ::testing::AssertionResult cameraSeesTheRunner() {
        const eng::Vec3 eye = camera().transform().position();
        std::string seen;
        for (const char* part : {"Hips", "Spine", "Head"}) {
            const eng::Vec3 at = object(part).transform().position();
            const eng::Vec3 p = camera().worldToScreenPoint(at);
            if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x > static_cast<float>(camera().pixelWidth()) ||
                p.y > static_cast<float>(camera().pixelHeight())) {
                seen += std::string(" ") + part + " out of the picture;";
                continue;
            }
            const eng::Vec3 to = at - eye;
            const auto hit = engine->subsystem<eng::PhysicsWorld>().raycast(eye, to, eng::math::length(to));
            if (!hit || hit->transform().isChildOf(object("Runner").transform())) return ::testing::AssertionSuccess();
            seen += std::string(" ") + part + " behind " + hit->gameObject().name() + ";";
        }
        return ::testing::AssertionFailure() << "the camera does not see the runner:" << seen;
    }
    /// Pairs of legible floating numbers on screen drawn over each other: side by side at all and
    /// more than a quarter of a line one over the other (a line has blank space above and below
    /// its digits).
    int piledNumbers() {
        struct Box {
            eng::Vec2 lo, hi;
        };
        std::vector<Box> boxes;
        const eng::Vec2 screen(camera().pixelWidth(), camera().pixelHeight());
        for (const auto& o : engine->objects()) {
            if (o->destroyed() || !o->getComponent<game::ScoreTextScript>()) continue;
            const auto& mesh = o->requireComponent<eng::TextMesh>();
            if (mesh.color.a < 0.3f) continue;
            // The text lies in its object's x-y plane, centred; bold digits are about 0.6 of the
            // line height wide.
            const eng::Transform& t = o->transform();
            const float w = 0.3f * mesh.size * static_cast<float>(mesh.text.size()), h = 0.5f * mesh.size;
            Box b{eng::Vec2(INFINITY), eng::Vec2(-INFINITY)};
            bool inFront = true;
            for (const eng::Vec3 corner :
                 {eng::Vec3(-w, -h, 0), eng::Vec3(w, -h, 0), eng::Vec3(-w, h, 0), eng::Vec3(w, h, 0)}) {
                const eng::Vec3 p = camera().worldToScreenPoint(t.position() + t.rotation() * corner);
                inFront = inFront && p.z > 0.1f;
                b.lo = glm::min(b.lo, eng::Vec2(p));
                b.hi = glm::max(b.hi, eng::Vec2(p));
            }
            if (inFront && b.hi.x > 0 && b.hi.y > 0 && b.lo.x < screen.x && b.lo.y < screen.y) boxes.push_back(b);
        }
        int piled = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const eng::Vec2 over = glm::min(boxes[i].hi, boxes[j].hi) - glm::max(boxes[i].lo, boxes[j].lo);
                const float line = std::min(boxes[i].hi.y - boxes[i].lo.y, boxes[j].hi.y - boxes[j].lo.y);
                piled += over.x > 0.0f && over.y > 0.25f * line;
            }
        return piled;
    }
    int shownNumbers() {
        int n = 0;
        for (const auto& o : engine->objects()) n += !o->destroyed() && o->getComponent<game::ScoreTextScript>();
        return n;
    }
};

struct DismountScene : ::testing::Test, SceneRun {
    void SetUp() override { start(); }
};

TEST_F(DismountScene, ATapOnNothingChangesNothing) {
    input().injectClick({360, 20});  // the sky above the stairs
    engine->frame(kFrame);
    EXPECT_FALSE(helper().ragdolled());
    EXPECT_FALSE(main().impactTarget);
    EXPECT_EQ(main().impactEndTime, 0.0f);
}

TEST_F(DismountScene, ATapKnocksTheRunnerOverAndShovesThePartAlongTheViewRay) {
    tapAt(object("Spine").transform().position() + eng::Vec3(0, 0.1f, 0));
    engine->frame(kFrame);
    ASSERT_TRUE(helper().ragdolled());
    ASSERT_TRUE(main().impactTarget);
    EXPECT_TRUE(main().impactTarget->transform().isChildOf(object("Runner").transform()));
    EXPECT_FALSE(main().impactTarget->isKinematic);
    EXPECT_NEAR(eng::math::length(main().impact), 2.0f, 1e-4f);
    EXPECT_GT(glm::dot(main().impact, eng::Camera::main(*engine)->transform().forward()), 1.5f);
    EXPECT_NEAR(main().impactEndTime, engine->time().time() + 0.25, 1e-4);
}

TEST_F(DismountScene, TapsWhileDownOrGettingUpStillShoveButLeaveTheStateAlone) {
    // A twin of the scene that gets the same input but for the second tap.
    SceneRun twin;
    twin.start();
    for (SceneRun* run : {static_cast<SceneRun*>(this), &twin}) {
        run->tapAt(run->object("Spine").transform().position());
        test::advance(*run->engine, 1.0, kFrame);
        ASSERT_EQ(run->helper().state, game::RagdollState::ragdolled);
    }
    tapAt(object("Hips").transform().position());
    engine->frame(kFrame);
    twin.engine->frame(kFrame);
    EXPECT_EQ(helper().state, game::RagdollState::ragdolled);
    ASSERT_TRUE(main().impactTarget);
    EXPECT_NEAR(main().impactEndTime, engine->time().time() + 0.25, 1e-4);
    const std::string part = main().impactTarget->gameObject().name();
    const eng::Vec3 pushed = main().impactTarget->velocity();
    const eng::Vec3 unpushed = twin.object(part.c_str()).requireComponent<eng::RigidBody>().velocity();
    EXPECT_NEAR(glm::dot(pushed - unpushed, main().impact * 0.5f), 2.0f, 0.05f) << part;

    input().injectKeyDown(eng::Key::Space);
    engine->frame(kFrame);
    input().injectKeyUp(eng::Key::Space);
    ASSERT_EQ(helper().state, game::RagdollState::blendToAnim);
    tapAt(object("Hips").transform().position());
    engine->frame(kFrame);
    EXPECT_EQ(helper().state, game::RagdollState::blendToAnim);
    EXPECT_NEAR(main().impactEndTime, engine->time().time() + 0.25, 1e-4);
}

TEST_F(DismountScene, TheShovedRunnerTumblesDownTheStairsScoringFloatingNumbers) {
    const float topY = object("Hips").transform().position().y;
    tapAt(object("Spine").transform().position());
    int most = 0, piled = 0;
    for (int i = 0; i < 360; ++i) {
        engine->frame(kFrame);
        most = std::max(most, shownNumbers());
        piled += piledNumbers();
    }
    EXPECT_LT(object("Hips").transform().position().y, topY - 1.0f) << "the runner stayed on the landing";
    EXPECT_GT(main().score, 0);
    EXPECT_EQ(main().score % 100, 0);
    EXPECT_GE(most, 1);
    // Each knock of a part floats its own number; a tumble knocks several parts at once, and left
    // where they were knocked their numbers lie over each other in some 1,270 pairs of the frames
    // here (some 40 when they only move clear as they appear: the chase camera draws nearer ones
    // rising faster).
    EXPECT_EQ(piled, 0) << "pairs of floating numbers drawn over each other, summed over the frames";
    EXPECT_EQ(object("ScoreLabel").requireComponent<eng::Text>().text, "Score " + std::to_string(main().score));
}

TEST(DismountRounds, AfterEveryGetUpTheRunnerIsBackOnTopAndTheCameraSeesIt) {
    // A shove is a velocity change in every frame tick of a quarter second, so at 60 frames per
    // second it throws the runner down the whole flight onto the grass, and at 10 it only knocks
    // it over onto the landing or the first steps, whose tops stand well above height 0.
    for (const double fps : {60.0, 10.0}) {
        SCOPED_TRACE(testing::Message() << fps << " frames per second");
        const double dt = 1.0 / fps;
        SceneRun run;
        run.start(dt);
        const eng::Vec3 home = run.object("Runner").transform().position();
        const float topY = run.hips().position().y;
        ASSERT_TRUE(run.cameraSeesTheRunner());
        for (int round = 1; round <= 4; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            run.tapAt(run.hips().position());
            test::advance(*run.engine, 3.5, dt);
            ASSERT_EQ(run.helper().state, game::RagdollState::ragdolled);
            if (fps == 60.0) {
                EXPECT_LT(run.hips().position().y, topY - 2.5f) << "the runner stayed on the stairs";
            }
            run.pressSpace();
            for (double t = 0; t < 1.0; t += dt) {
                run.engine->frame(dt);
                // Getting up, the runner stands on the floor under it, never inside a step, and the
                // camera never goes into one either nor looks away.
                ASSERT_EQ(
                    run.worldCollidersAt(run.object("Runner").transform().position() + eng::Vec3(0, 0.05f, 0), 0.02f),
                    0)
                    << "the runner stands inside the stairs at t = " << t;
                ASSERT_EQ(run.worldCollidersAt(run.camera().transform().position(), 0.05f), 0)
                    << "the camera is inside the stairs at t = " << t;
                ASSERT_TRUE(run.cameraSeesTheRunner()) << "t = " << t;
            }
            ASSERT_EQ(run.helper().state, game::RagdollState::animated);
            EXPECT_LT(eng::math::distance(run.object("Runner").transform().position(), home), 1e-4f);
            EXPECT_NEAR(run.hips().position().y, topY, 0.02f);
            EXPECT_TRUE(run.cameraSeesTheRunner());
        }
    }
}

}  // namespace
