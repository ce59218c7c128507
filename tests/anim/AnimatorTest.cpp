/*
 * Checks clip sampling, clip validation and the animator's behaviour inside a running engine. The
 * clip tests parse small JSON documents directly, while the animator tests each build a fresh
 * Walker from a skeleton scene, step frames by hand and compare bone or root transforms with
 * values worked out from the clips. Most share the pattern of changing a parameter or a bone,
 * advancing time, then reading the pose back. Poses are compared with tolerances, and exact
 * equality is used where nothing should have been written or a rest value is restored.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimModule.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneManager.h"
#include "support/TestSupport.h"

using eng::HumanBone;
using eng::Quat;
using eng::Vec3;
using test::angleBetween;

namespace {

struct Walker {
    std::unique_ptr<eng::Engine> e = test::makeEngine();
    eng::Animator* anim = nullptr;
    eng::Transform* hips = nullptr;
    eng::Transform* thigh = nullptr;
    Quat thighRest;

    Walker() {
        // The animation types and subsystem are set up before the scene loads, because the scene
        // contains an animator component.
        eng::registerAnimTypes(e->types());
        eng::installAnimation(*e);
        EXPECT_TRUE(e->scenes().loadNow("anim_skeleton.json"));
        anim = e->find("Walker")->getComponent<eng::Animator>();
        hips = &anim->bone(HumanBone::Hips);
        thigh = &anim->bone(HumanBone::LeftUpperLeg);
        // Taken before any frame has run, so it is the rest pose and not an animated one.
        thighRest = thigh->localRotation();
    }
    /// Thigh rotation relative to its rest pose, as Euler x in degrees (-180..180).
    float thighSwing() const {
        float x = eng::math::eulerAngles(glm::inverse(thighRest) * thigh->localRotation()).x;
        // Maps the upper half of the circle to negative angles: 320 becomes -40, which lets the
        // run test look for a minimum below zero.
        return x > 180 ? x - 360 : x;
    }
};

// Records, at its late tick, what the animator wrote in this frame.
class LateProbe : public eng::Component {
public:
    eng::Transform* bone = nullptr;
    // The quaternion takes w first, so this is the identity until the first late tick.
    Quat seen{1, 0, 0, 0};
    void onLateTick() override { seen = bone->localRotation(); }
};

}  // namespace

TEST(AnimationClip, SamplesKeysAndClosesTheLoop) {
    auto doc = nlohmann::json::parse(R"({"length": 1.0, "bones": {"Head": {"rotation":
        [[0.25, 0, 0, 0], [0.5, 90, 0, 0]]}}})");
    auto clip = eng::AnimationClip::parse(doc, "clip");
    struct Case {
        // The gap from the key at 0.5 to the one at 0.25 in the next loop is 0.75 long. Time 0.875
        // is 0.375 into it, halfway from 90 back to 0, hence 45; time 0.125 counts as 1.125, five
        // sixths through, hence 15. Times 1.375 and -0.625 both wrap to 0.375.
        float t, expectX;
    } cases[] = {{0.25f, 0}, {0.375f, 45}, {0.5f, 90}, {0.875f, 45}, {0.125f, 15}, {1.375f, 45}, {-0.625f, 45}};
    for (const auto& c : cases) {
        Quat q = *clip.rotation(HumanBone::Head, c.t);
        EXPECT_NEAR(angleBetween(q, eng::math::euler({c.expectX, 0, 0})), 0.0f, 0.05f) << "t " << c.t;
    }
    // A bone without keys yields no value, as distinct from an identity rotation.
    EXPECT_FALSE(clip.rotation(HumanBone::Hips, 0.3f).has_value());
}

TEST(AnimationClip, RejectsMalformedClips) {
    const char* bad[] = {
        R"({"bones": {}})",                                                                     // no length
        R"({"length": 0})",                                                                     // length not positive
        R"({"length": 1, "bones": {"Tail": {"rotation": [[0, 0, 0, 0]]}}})",                    // unknown bone
        R"({"length": 1, "bones": {"Head": {"rotation": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}}})",  // falling times
        R"({"length": 1, "bones": {"Head": {"rotation": [[0, 0, 0]]}}})",                       // short key
    };
    for (const char* text : bad)
        EXPECT_THROW(eng::AnimationClip::parse(nlohmann::json::parse(text), "clip"), std::runtime_error) << text;
}

TEST(Animator, PlaysTheDefaultStateAndWritesThePoseBeforeLateTicks) {
    Walker w;
    auto& probe = w.e->find("Walker")->addComponent<LateProbe>();
    probe.bone = w.thigh;
    w.e->frame(0.02);
    EXPECT_EQ(w.anim->currentStateName(), "Idle");
    // The idle clip holds the thigh 10 degrees about z from its rest pose.
    EXPECT_NEAR(angleBetween(w.thigh->localRotation(), w.thighRest * eng::math::euler({0, 0, 10})), 0, 0.05f);
    // The probe's copy equals the final pose only if the animator wrote the bone before the late
    // tick of the same frame.
    EXPECT_NEAR(angleBetween(probe.seen, w.thigh->localRotation()), 0, 1e-3f);
    EXPECT_FALSE(w.anim->GetBool("Running"));
}

TEST(Animator, CrossFadesOnAParameterAndCarriesRootMotion) {
    Walker w;
    w.e->frame(0.02);
    Vec3 start = w.e->find("Walker")->transform().position();
    w.anim->SetBool("Running", true);
    w.e->frame(0.1);  // half way through the 0.2 s fade
    // The target state is already reported as current while the fade is still running.
    EXPECT_EQ(w.anim->currentStateName(), "Run");
    EXPECT_TRUE(w.anim->inTransition());
    w.e->frame(0.1);
    EXPECT_FALSE(w.anim->inTransition());
    // Through the fade the root motion rises from 0 to 2 units/s: 0.1 s at half, then 0.1 s in full.
    float z = w.e->find("Walker")->transform().position().z - start.z;
    EXPECT_NEAR(z, 0.1f * (0.5f * 2.0f) + 0.1f * 2.0f, 1e-4f);
    // One more second at the full 2 units/s adds 2.0 to the 0.3 covered during the fade.
    test::advance(*w.e, 1.0, 0.02);
    z = w.e->find("Walker")->transform().position().z - start.z;
    EXPECT_NEAR(z, 0.3f + 2.0f, 1e-3f);
    EXPECT_NEAR(w.e->find("Walker")->transform().position().x, start.x, 1e-6f);
    // The run clip swings the thigh between +40 and -40 and bobs the hips.
    float lo = 1e9f, hi = -1e9f, hipsHigh = 0;
    // Fifty frames of 0.02 s cover one second. The peaks may fall between frames, so the swing
    // checks allow 2.5 degrees.
    for (int i = 0; i < 50; ++i) {
        w.e->frame(0.02);
        lo = std::min(lo, w.thighSwing());
        hi = std::max(hi, w.thighSwing());
        hipsHigh = std::max(hipsHigh, w.hips->localPosition().y);
    }
    EXPECT_NEAR(hi, 40, 2.5f);
    EXPECT_NEAR(lo, -40, 2.5f);
    EXPECT_NEAR(hipsHigh, 0.6f, 0.01f);

    w.anim->SetBool("Running", false);
    test::advance(*w.e, 0.3, 0.02);
    EXPECT_EQ(w.anim->currentStateName(), "Idle");
    Vec3 stopped = w.e->find("Walker")->transform().position();
    test::advance(*w.e, 0.5, 0.02);
    // Exact equality: once the idle state has taken over, root motion must add nothing at all.
    EXPECT_EQ(w.e->find("Walker")->transform().position(), stopped);
}

TEST(Animator, DisabledLeavesTheBonesAloneAndResumesFromRest) {
    Walker w;
    w.anim->SetBool("Running", true);
    test::advance(*w.e, 0.5, 0.02);
    w.anim->setEnabled(false);
    Vec3 root = w.e->find("Walker")->transform().position();
    // Something else (physics, in a runner) owns the bones meanwhile.
    w.hips->setLocalPosition({0.3f, 0.1f, 0.2f});
    w.thigh->setLocalRotation(eng::math::euler({0, 0, 80}));
    test::advance(*w.e, 0.5, 0.02);
    // Compared exactly, since a disabled animator must not write to the bone, not even a nearly
    // equal value.
    EXPECT_EQ(w.hips->localPosition(), Vec3(0.3f, 0.1f, 0.2f));
    EXPECT_EQ(w.e->find("Walker")->transform().position(), root);
    w.anim->setEnabled(true);
    w.e->frame(0.02);
    EXPECT_NEAR(w.hips->localPosition().x, 0.0f, 1e-6f);
    // Running is still set, so the thigh may be anywhere in the run swing; the limit lies one
    // degree above that clip's 40 degree reach from rest.
    EXPECT_LT(angleBetween(w.thigh->localRotation(), w.thighRest), 41.0f);
}

TEST(Animator, HoldsWhatHangsOnTheBonesAtRestAndLeavesTheRestAlone) {
    Walker w;
    eng::Transform& mesh = w.e->find("ThighMesh")->transform();
    eng::Transform& marker = w.e->find("Marker")->transform();
    // Something wrote world poses into the hierarchy (a blend back from a ragdoll does).
    mesh.setLocalPose({0.2f, 0.3f, 0.4f}, eng::math::euler({10, 20, 30}));
    marker.setLocalPosition({5, 0, 0});
    w.e->frame(0.02);
    // The mesh hanging on the thigh returns to its rest pose after one frame, while the marker
    // keeps the position written to it.
    EXPECT_EQ(mesh.localPosition(), Vec3(0, -0.1f, 0));
    EXPECT_EQ(mesh.localRotation(), eng::math::kIdentity);
    EXPECT_EQ(marker.localPosition(), Vec3(5, 0, 0));
}

TEST(Animator, UnknownParametersAndBonesAreReported) {
    Walker w;
    eng::LogCapture log(w.e->log());
    w.anim->SetBool("Jumping", true);
    EXPECT_FALSE(w.anim->GetBool("Jumping"));
    // One report comes from the SetBool call and one from GetBool, so neither may fail silently.
    EXPECT_EQ(log.count("no parameter 'Jumping'"), 2);
    // The two lookups differ for an unmapped bone: getBoneTransform returns null, while bone
    // throws.
    EXPECT_EQ(w.anim->getBoneTransform(HumanBone::Head), nullptr);
    EXPECT_THROW(w.anim->bone(HumanBone::Head), eng::NullReference);
}

TEST(Animator, DestroyedAnimatorsLeaveTheSubsystem) {
    Walker w;
    auto& system = w.e->subsystem<eng::Animation>();
    // A fatal check, because the empty list expected later proves nothing unless the animator was
    // registered first.
    ASSERT_EQ(system.animators().size(), 1u);
    w.e->destroy(*w.e->find("Walker"));
    w.e->frame(0.02);
    EXPECT_TRUE(system.animators().empty());
    // A further frame has to run with no animators left in the subsystem.
    w.e->frame(0.02);
}
