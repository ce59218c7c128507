/*
 * Checks what the engine calls in a frame and when, by comparing one journal with an exact list of
 * lines. Probes, a recording subsystem, a sequence and a delayed call all write to that journal,
 * so their order among each other shows. take() returns the lines and empties the journal, which
 * is why the journal tests run a setup frame and drop its lines before the frames they compare.
 * Physics steps under a changing clock are counted instead.
 */
#include <gtest/gtest.h>

#include "core/CoreProbe.h"
#include "platform/scene/SceneManager.h"

using coretest::journal;
using coretest::take;
using Lines = std::vector<std::string>;

namespace {

struct Recorder : eng::Subsystem {
    void onInput(eng::Engine&) override { journal().push_back("input"); }
    void onPhysicsStep(eng::Engine&, double) override { journal().push_back("physicsStep"); }
    void onAnimate(eng::Engine&) override { journal().push_back("animate"); }
    void onRender(eng::Engine&) override { journal().push_back("render"); }
    // Expected ahead of n:create: subsystems hear of the new scene before its components get their
    // creation step.
    void onSceneLoaded(eng::Engine&, const nlohmann::json&) override { journal().push_back("sceneLoaded"); }
};

// Never ends by itself and holds p by reference, so p has to outlive it.
eng::Sequence everyFrame(coretest::Probe& p) {
    for (;;) {
        journal().push_back(p.label + ":sequence");
        co_await eng::nextFrame();
    }
}

// The label is set only after addComponent has run onCreate and onEnable, so those two lines read
// ":create" and ":enable"; the tests drop them with take().
coretest::Probe& add(eng::Engine& e, const char* label) {
    auto& p = e.createObject(label).addComponent<coretest::Probe>();
    p.label = label;
    p.ticks = true;
    return p;
}

}  // namespace

TEST(FrameOrder, OneFrameRunsEveryPhaseInTheDocumentedOrder) {
    auto e = coretest::probeEngine();
    e->addSubsystem<Recorder>();
    auto& x = add(*e, "x");
    // Gets x's start out of the way, so that the compared frame shows a start for y alone.
    e->frame(0.02);
    x.startSequence(everyFrame(x));
    // Due after 0.02 s, the length of the compared frame, and then 1 s later, so exactly one Ping
    // falls into it.
    x.invokeRepeating("Ping", 0.02, 1.0);
    add(*e, "y");
    auto& d = e->createObject("doomed").addComponent<coretest::Probe>();
    d.label = "d";
    // Marked before the frame, d gets no start in it, yet its disable and destroy still run at the
    // end.
    e->destroy(d.gameObject());
    e->scenes().loadScene("core_next.json");
    take();

    e->frame(0.02);
    EXPECT_EQ(take(), (Lines{"input", "y:start", "x:early", "y:early", "x:physics", "y:physics", "physicsStep",
                             "x:frame", "y:frame", "x:sequence", "x:Ping", "animate", "x:late", "y:late", "render",
                             // end of frame: destroyed objects go, then the requested load
                             "d:disable", "d:destroy", "x:disable", "y:disable", "x:destroy", "y:destroy",
                             "sceneLoaded", "n:create", "n:enable"}));
}

TEST(FrameOrder, PhysicsTicksFollowTheScaledClockInFixedSteps) {
    auto e = coretest::probeEngine();
    int ticks = 0;
    double seenDt = 0, seenTime = 0;
    struct Counter : eng::Subsystem {
        int* n;
        double* dt;
        double* time;
        void onPhysicsStep(eng::Engine& en, double fixed) override {
            ++*n;
            *dt = fixed;
            *time = en.time().time();
        }
    };
    auto& c = e->addSubsystem<Counter>();
    // A local class cannot use the test's own variables, so it writes through pointers, which must
    // be set before the first frame.
    c.n = &ticks;
    c.dt = &seenDt;
    c.time = &seenTime;
    // Time left over in one row counts in the next, so the order of the rows matters. With steps
    // of 0.02 s, the first 0.05 gives 2 steps and leaves 0.01; the second makes that 0.06 and
    // gives 3; then 0.01 waits until another 0.01 completes a step.
    const struct {
        double dt;
        float scale;
        int steps;
    } rows[] = {{0.05, 1, 2}, {0.05, 1, 3}, {0.01, 1, 0}, {0.01, 1, 1}, {0.5, 1, 5}, {0.04, 0.5f, 1}, {0.04, 0, 0}};
    for (const auto& r : rows) {
        ticks = 0;
        e->time().setTimeScale(r.scale);
        e->frame(r.dt);
        EXPECT_EQ(ticks, r.steps) << r.dt << " " << r.scale;
    }
    EXPECT_DOUBLE_EQ(seenDt, 0.02);
    // 0.05 + 0.05 + 0.01 + 0.01 + 0.1 (clamped) + 0.02 = 0.24 s of game time, twelve steps.
    EXPECT_EQ(e->time().nowUs(), 240000);
    EXPECT_DOUBLE_EQ(seenTime, 0.24);
}

namespace {

// Registered classes with one tick each: the engine hands each tick only to its own classes.
struct FrameOnly : eng::Component {
    std::string label;
    void onFrameTick() override { journal().push_back(label + ":frame"); }
};
struct LateOnly : eng::Component {
    std::string label;
    eng::Ref<eng::GameObject> doom;
    void onLateTick() override {
        journal().push_back(label + ":late");
        if (doom.raw()) engine().destroy(*doom);
    }
};

}  // namespace

TEST(FrameOrder, EachTickVisitsTheComponentsOfItsClassesInCreationOrder) {
    auto e = coretest::probeEngine();
    e->types().add<FrameOnly>("FrameOnly");
    e->types().add<LateOnly>("LateOnly");
    auto frameOnly = [&](const char* label) -> eng::GameObject& {
        auto& o = e->createObject(label);
        o.addComponent<FrameOnly>().label = label;
        return o;
    };
    auto lateOnly = [&](const char* label) -> LateOnly& {
        auto& l = e->createObject(label).addComponent<LateOnly>();
        l.label = label;
        return l;
    };
    add(*e, "p1");
    auto& f1 = frameOnly("f1");
    auto& l1 = lateOnly("l1");
    auto& f2 = frameOnly("f2");
    add(*e, "p2");
    auto& l2 = lateOnly("l2");
    e->frame(0.02);
    take();
    l1.doom = &f2;  // removed at the end of this frame, after its own frame tick
    // f1 misses its tick at once, although its removal waits for the end of the frame; f3 is added
    // behind all the others and does not take f1's place.
    e->destroy(f1);
    frameOnly("f3");
    e->frame(0.02);
    EXPECT_EQ(take(), (Lines{"p1:early", "p2:early", "p1:physics", "p2:physics", "p1:frame", "f2:frame", "p2:frame",
                             "f3:frame", "p1:late", "l1:late", "p2:late", "l2:late"}));
    // Keeps the next late tick from asking for f2's destruction again.
    l1.doom = nullptr;
    e->destroy(l2.gameObject());
    e->frame(0.02);
    EXPECT_EQ(take(), (Lines{"p1:early", "p2:early", "p1:physics", "p2:physics", "p1:frame", "p2:frame", "f3:frame",
                             "p1:late", "l1:late", "p2:late"}));
}
