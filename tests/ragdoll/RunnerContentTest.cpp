#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/SceneManager.h"
#include "ragdoll/RagdollWorld.h"

using eng::HumanBone;
using game::RagdollState;
using test::RagdollWorld;

namespace {

// Lowest point of a box or capsule collider in the world (bounds would add the shape margin).
float lowestPoint(const eng::Collider& c) {
    const eng::Transform& t = c.transform();
    float low = 1e9f;
    if (auto* box = dynamic_cast<const eng::BoxCollider*>(&c)) {
        for (int i = 0; i < 8; ++i) {
            eng::Vec3 corner =
                box->center + 0.5f * box->size * eng::Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
            low = std::min(low, t.transformPoint(corner).y);
        }
    } else if (auto* cap = dynamic_cast<const eng::CapsuleCollider*>(&c)) {
        eng::Vec3 axis(0.0f);
        axis[cap->direction] = cap->height * 0.5f - cap->radius;
        low = std::min(t.transformPoint(cap->center + axis).y, t.transformPoint(cap->center - axis).y) - cap->radius;
    }
    return low;
}

}  // namespace

TEST(RunnerContent, SkeletonCarriesTheRagdollTheGameExpects) {
    RagdollWorld w;
    eng::GameObject& runner = w.addRunner({0, 0, 0});
    auto& anim = RagdollWorld::animator(runner);
    // The tracked transform is the root's first child, the hips.
    EXPECT_EQ(&runner.transform().child(0), &anim.bone(HumanBone::Hips));
    for (HumanBone b : {HumanBone::Hips, HumanBone::Head, HumanBone::LeftFoot, HumanBone::RightFoot,
                        HumanBone::LeftToes, HumanBone::RightToes})
        EXPECT_NE(anim.getBoneTransform(b), nullptr) << eng::humanBoneName(b);
    EXPECT_TRUE(anim.controller->parameterIndex("Running") >= 0);
    const auto& run = anim.controller->states().at(static_cast<size_t>(anim.controller->stateIndex("Run")));
    EXPECT_GT(run.rootMotion.z, 0.0f);
    EXPECT_EQ(run.rootMotion.x, 0.0f);

    auto bodies = runner.getComponentsInChildren<eng::RigidBody>();
    EXPECT_EQ(bodies.size(), 11u);
    for (auto* b : bodies) {
        EXPECT_TRUE(b->isKinematic) << b->gameObject().name();
        EXPECT_FALSE(b->gameObject().getComponentsInChildren<eng::Collider>().empty()) << b->gameObject().name();
        // Limbs swing fast when thrown; only the heavy torso may stay discrete.
        if (b->mass < 2) {
            EXPECT_EQ(b->collisionDetectionMode, eng::CollisionDetectionMode::Continuous) << b->gameObject().name();
        }
    }
    // Every body but the hips hangs on its parent by one joint, within 10:1 in mass.
    for (auto* b : bodies) {
        auto joints = b->gameObject().getComponents<eng::Joint>();
        if (&b->transform() == &anim.bone(HumanBone::Hips)) {
            EXPECT_TRUE(joints.empty());
            continue;
        }
        ASSERT_EQ(joints.size(), 1u) << b->gameObject().name();
        eng::RigidBody* other = joints[0]->connectedBody.tryGet();
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(b->transform().isChildOf(other->transform()));
        EXPECT_LE(std::max(b->mass, other->mass) / std::min(b->mass, other->mass), 10.0f) << b->gameObject().name();
    }
    // Parts tagged "Player" carry the impact response for this runner and a body.
    int tagged = 0;
    runner.visit(false, [&](const eng::GameObject& o) {
        if (!o.compareTag("Player")) return true;
        ++tagged;
        auto* s = o.getComponent<game::RagdollHelprSupport>();
        EXPECT_NE(s, nullptr) << o.name();
        if (s) {
            EXPECT_EQ(s->helper.tryGet(), &RagdollWorld::helper(runner));
        }
        EXPECT_NE(o.getComponent<eng::RigidBody>(), nullptr) << o.name();
        return true;
    });
    EXPECT_GE(tagged, 1);
    // Standing about 1 unit tall, feet on the ground.
    EXPECT_NEAR(anim.bone(HumanBone::Head).position().y, 0.9f, 0.1f);
}

TEST(ImpactScene, ShowsAHitAThrowALandingAndAGetUp) {
    RagdollWorld w;
    w.engine().scenes().loadBuildList();
    ASSERT_TRUE(w.engine().scenes().loadNow("impact"));
    eng::GameObject& runner = *w.engine().find("Runner");
    auto& h = RagdollWorld::helper(runner);
    auto bodies = runner.getComponentsInChildren<eng::RigidBody>();
    std::set<RagdollState> seen;
    float highest = 0, lowest = 1;
    bool effect = false;
    for (int i = 0; i < 6 * 60; ++i) {
        w.engine().frame(1.0 / 60);
        seen.insert(h.state);
        // While physics drives the body (the blend back is a pose, not a simulation).
        if (h.state == RagdollState::ragdolled)
            for (auto* b : bodies)
                for (auto* c : b->gameObject().getComponentsInChildren<eng::Collider>())
                    lowest = std::min(lowest, lowestPoint(*c));
        highest = std::max(highest, RagdollWorld::hips(runner).transform().position().y);
        effect = effect || w.engine().find("GetUpEffect3");
    }
    EXPECT_EQ(seen,
              (std::set<RagdollState>{RagdollState::animated, RagdollState::ragdolled, RagdollState::blendToAnim}));
    EXPECT_GT(highest, 1.0f);   // thrown well above its standing hips
    EXPECT_GT(lowest, -0.02f);  // no part sinks through the road
    EXPECT_TRUE(effect);
    EXPECT_EQ(h.state, RagdollState::animated);
    const eng::Vec3 p = runner.transform().position();
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_GT(p.z, 1.0f);  // it stands where it landed, on the get-up zone
    EXPECT_NEAR(runner.transform().up().y, 1.0f, 1e-4f);
}
