// Ragdoll benchmarks.
//
// Throws: 1,000 seeded throws of the runner at the strongest car force in the content (full
// upward throw, horizontal direction at random). Each throw runs until every body is at rest or
// 3 s of game time have passed, checking every frame that no pose is non-finite and that no joint
// pulled its two bodies apart by more than kStretchBound, and how deep any collider's lowest point
// went below the ground top. Counters: throws, nonFinite, stretched, throughGround (throws that
// end with a collider deeper than kSinkBound: a limb left in the ground), notAtRest, maxStretch,
// maxSink (deepest at any frame: the dip of a landing, pushed out again), maxRestingSink (deepest
// at the end of a throw), meanRestSeconds, maxRestSeconds. Throws/bullet_defaults: the same
// throws in a world at Bullet's defaults; Throws/held_upright: at the race's settings with the
// runner's root held upright every frame, as the race holds its runners.
//
// BlendLateTick / ReplaceLateTick: one runner's late tick while blending back (after and inside
// the 0.05 s re-placing window, which casts the downward ray). SetUp: the before-first-frame
// set-up of one runner (kinematic switch, body-part records, animator lookup). These three are the
// game's own code and have no plain counterpart.
//
// RagdollThrow/engine and RagdollThrow/plain_bullet: the first second (60 frames) of a thrown
// runner's flight and landing, through the engine and with the same bodies and joints rebuilt on
// plain Bullet at its defaults (one stepSimulation per frame, 10 solver iterations). Our world
// runs with the race scene's physics settings (content/scenes/race.json); maxPivotGap (the widest
// gap between a joint's two pivots at any frame) shows how well the joints hold on each side.
// Counters: perFrame, maxPivotGap.
//
// RAGDOLL_BENCH_SEED=N throws with another seed than 1234 (the throws are chaotic: a seed gives
// other trajectories, which shows how far a result holds).
// RAGDOLL_BENCH_VERBOSE=1 prints, for the first throws that do not come to rest, every body's
// height and speeds at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "PlainRagdoll.h"
#include "ThrowWorld.h"
#include "camera/RotationFix.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "ragdoll/RagdollHelper.h"
#include "ragdoll/RagdollHelprSupport.h"
#include "support/BenchGame.h"

namespace {

using bench::addRunner;
using bench::contentDir;
using bench::kDt;
using bench::kGroundSize;
using bench::kSinkBound;
using bench::kStretchBound;
using bench::makeWorld;
using bench::Settings;
using bench::strongestForce;

struct JointCheck {
    eng::Transform* child;
    eng::Transform* parent;
    eng::Vec3 localPivot;  // the child's origin in the parent's frame at rest
};

// The lowest world height of a collider's shape (the runner is unscaled): exact for capsules
// (lowest end of the segment less the radius) and boxes (their world bounds).
float lowestPoint(const eng::Collider& c) {
    if (const auto* cap = dynamic_cast<const eng::CapsuleCollider*>(&c)) {
        eng::Vec3 axis(0.0f);
        axis[cap->direction] = std::max(cap->height * 0.5f - cap->radius, 0.0f);
        const eng::Transform& t = c.transform();
        const float a = t.transformPoint(cap->center + axis).y, b = t.transformPoint(cap->center - axis).y;
        return std::min(a, b) - cap->radius;
    }
    return c.bounds().min().y;
}

// How far the deepest of the colliders reaches below the ground top (0 when none does).
double deepestSink(const std::vector<eng::Collider*>& colliders) {
    double deepest = 0;
    for (const auto* c : colliders) deepest = std::max(deepest, -static_cast<double>(lowestPoint(*c)));
    return deepest;
}

bool finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Throws(benchmark::State& state, Settings settings) {
    const float force = strongestForce();
    const int throws = static_cast<int>(state.range(0));
    bench::ThrowTally tally;
    for (auto _ : state) {
        auto e = makeWorld(settings);
        const char* seed = std::getenv("RAGDOLL_BENCH_SEED");
        std::mt19937 rng(seed && *seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 1234u);
        std::uniform_real_distribution<float> angle(0.0f, 360.0f);
        for (int i = 0; i < throws; ++i) {
            eng::GameObject& runner = addRunner(*e);
            if (settings == Settings::heldUpright) runner.addComponent<game::RotationFix>();
            std::vector<JointCheck> joints;
            for (auto* j : runner.getComponentsInChildren<eng::Joint>()) {
                eng::Transform& c = j->transform();
                eng::Transform& p = j->connectedBody->transform();
                joints.push_back({&c, &p, p.inverseTransformPoint(c.position())});
            }
            e->frame(kDt);
            auto& helper = runner.requireComponent<game::RagdollHelper>();
            auto& support =
                helper.anim->bone(eng::HumanBone::Hips).gameObject().requireComponent<game::RagdollHelprSupport>();
            eng::Vec3 dir = eng::math::euler({0, angle(rng), 0}) * eng::math::kForward;
            support.MakeItRagdoll(dir, eng::math::kUp, force, false, true);
            auto bodies = runner.getComponentsInChildren<eng::RigidBody>();
            auto colliders = runner.getComponentsInChildren<eng::Collider>();
            double restAt = -1;
            bool bad = false, pulled = false;
            const double start = e->time().time();
            while (e->time().time() - start < 3.0) {
                e->frame(kDt);
                bool still = true;
                for (auto* b : bodies) {
                    const auto& t = b->transform();
                    if (!finite(t.position()) || !std::isfinite(t.rotation().w)) bad = true;
                    if (glm::length(b->velocity()) > 0.05f || glm::length(b->angularVelocity()) > 0.5f) still = false;
                }
                tally.maxSink = std::max(tally.maxSink, deepestSink(colliders));
                for (const auto& j : joints) {
                    double s = glm::length(j.child->position() - j.parent->transformPoint(j.localPivot));
                    tally.maxStretch = std::max(tally.maxStretch, s);
                    if (s > kStretchBound) pulled = true;
                }
                if (still && e->time().time() - start > 0.1) {
                    restAt = e->time().time() - start;
                    break;
                }
            }
            tally.nonFinite += bad;
            tally.stretched += pulled;
            const double restingSink = deepestSink(colliders);
            tally.maxRestingSink = std::max(tally.maxRestingSink, restingSink);
            tally.throughGround += restingSink > kSinkBound;
            if (restAt < 0) {
                if (std::getenv("RAGDOLL_BENCH_VERBOSE") && tally.notAtRest < 8) {
                    for (auto* b : bodies)
                        std::fprintf(stderr, "throw %d %-14s y %.3f v %.3f w %.3f%s\n", i,
                                     b->gameObject().name().c_str(), b->transform().position().y,
                                     glm::length(b->velocity()), glm::length(b->angularVelocity()),
                                     b->isSleeping() ? " asleep" : "");
                }
                ++tally.notAtRest;
            } else {
                tally.restSum += restAt;
                tally.restMax = std::max(tally.restMax, restAt);
            }
            e->destroy(runner);
            e->frame(kDt);
        }
    }
    tally.report(state, throws, force);
}
BENCHMARK_CAPTURE(Throws, race, Settings::race)->Name("Throws")->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Throws, bullet_defaults, Settings::bulletDefaults)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Throws, held_upright, Settings::heldUpright)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

// A runner lying after a throw, just left the ragdoll.
struct Blending {
    std::unique_ptr<eng::Engine> e = makeWorld();
    eng::GameObject* runner = &addRunner(*e);
    game::RagdollHelper* helper = nullptr;
    Blending() {
        e->frame(kDt);
        helper = &runner->requireComponent<game::RagdollHelper>();
        helper->ragdolled(true);
        for (int i = 0; i < 120; ++i) e->frame(kDt);
        helper->ragdolled(false);
        e->frame(kDt);
    }
};

void BlendLateTick(benchmark::State& state) {
    Blending b;
    // Half way through the blend, past the re-placing window; the clock stands still meanwhile.
    b.helper->ragdollingEndTime = static_cast<float>(b.e->time().time() - 0.3);
    for (auto _ : state) {
        b.helper->onLateTick();
        if (b.helper->state != game::RagdollState::blendToAnim) state.SkipWithError("blend ended");
    }
}
BENCHMARK(BlendLateTick)->Unit(benchmark::kMicrosecond);

void ReplaceLateTick(benchmark::State& state) {
    Blending b;
    // Inside the re-placing window: the downward ray and the root's turn run too.
    b.helper->ragdollingEndTime = static_cast<float>(b.e->time().time());
    for (auto _ : state) b.helper->onLateTick();
}
BENCHMARK(ReplaceLateTick)->Unit(benchmark::kMicrosecond);

void SetUp(benchmark::State& state) {
    auto e = makeWorld();
    eng::GameObject& runner = addRunner(*e);
    e->frame(kDt);
    auto& helper = runner.requireComponent<game::RagdollHelper>();
    for (auto _ : state) {
        helper.bodyParts.clear();
        helper.onStart();
    }
    state.counters["bodyParts"] = static_cast<double>(helper.bodyParts.size());
}
BENCHMARK(SetUp)->Unit(benchmark::kMicrosecond);

// A runner hit as the strongest car hits it, one frame after the hit: its bodies fly.
struct Thrown {
    eng::GameObject* runner;
    std::vector<eng::RigidBody*> bodies;
    std::vector<eng::Joint*> joints;
};

Thrown throwRunner(eng::Engine& e, float force, float angle) {
    eng::GameObject& runner = addRunner(e);
    e.frame(kDt);
    auto& helper = runner.requireComponent<game::RagdollHelper>();
    auto& support = helper.anim->bone(eng::HumanBone::Hips).gameObject().requireComponent<game::RagdollHelprSupport>();
    support.MakeItRagdoll(eng::math::euler({0, angle, 0}) * eng::math::kForward, eng::math::kUp, force, false, true);
    e.frame(kDt);  // the hit's impulse
    return {&runner, runner.getComponentsInChildren<eng::RigidBody>(), runner.getComponentsInChildren<eng::Joint>()};
}

constexpr int kThrowFrames = 60;

void reportThrow(benchmark::State& state, double maxGap) {
    state.counters["perFrame"] =
        benchmark::Counter(kThrowFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["maxPivotGap"] = maxGap;
}

void engineThrow(benchmark::State& state) {
    auto e = makeWorld();
    const float force = strongestForce();
    std::mt19937 rng(1234u);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    double maxGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Thrown t = throwRunner(*e, force, angle(rng));
        state.ResumeTiming();
        for (int f = 0; f < kThrowFrames; ++f) {
            e->frame(kDt);
            for (const eng::Joint* j : t.joints)
                if (j->constraint()) maxGap = std::max(maxGap, bench::pivotGap(*j->constraint()));
        }
        state.PauseTiming();
        e->destroy(*t.runner);
        e->frame(kDt);
        state.ResumeTiming();
    }
    reportThrow(state, maxGap);
}
BENCHMARK(engineThrow)->Name("RagdollThrow/engine")->Unit(benchmark::kMillisecond);

void plainThrow(benchmark::State& state) {
    auto e = makeWorld();
    const float force = strongestForce();
    const eng::Vec3 g = e->subsystem<eng::PhysicsWorld>().gravity();
    std::mt19937 rng(1234u);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    double maxGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Thrown t = throwRunner(*e, force, angle(rng));
        auto plain = std::make_unique<bench::PlainRagdoll>(t.bodies, t.joints, eng::toBt(g),
                                                           btVector3(kGroundSize / 2, 0.5f, kGroundSize / 2), -0.5f);
        state.ResumeTiming();
        for (int f = 0; f < kThrowFrames; ++f) {
            plain->step(static_cast<btScalar>(kDt));
            maxGap = std::max(maxGap, plain->maxPivotGap());
        }
        state.PauseTiming();
        plain.reset();  // before the runner: it shares the runner's shapes
        e->destroy(*t.runner);
        e->frame(kDt);
        state.ResumeTiming();
    }
    reportThrow(state, maxGap);
}
BENCHMARK(plainThrow)->Name("RagdollThrow/plain_bullet")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
