/*
 * Checks waits, named repeating calls and delayed destruction against the game clock by running a
 * probe engine frame by frame. The coroutines at the top are started on a Probe and report through
 * pointers to the test's locals, while named calls show up in the probe's counters and in the
 * recorded lines that take() hands over and empties. Time moves only when a test runs frames, so
 * expected values follow from frame count, frame time and time scale. Lines left from earlier
 * steps have to be taken before a step whose lines are checked.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/CoreProbe.h"
#include "platform/scene/SceneManager.h"
#include "platform/time/Scheduler.h"

using coretest::Probe;

namespace {

coretest::Probe& makeProbe(eng::Engine& e, const char* label = "p") {
    auto& p = e.createObject(label).addComponent<Probe>();
    p.label = label;
    return p;
}

// Clock readings are in whole microseconds, so the caller can compare the span exactly instead of
// within a tolerance.
eng::Sequence tenTenths(Probe&, int64_t* start, int64_t* end, eng::Engine* e) {
    *start = e->time().nowUs();
    for (int i = 0; i < 10; ++i) co_await eng::waitSeconds(0.1);
    *end = e->time().nowUs();
}

eng::Sequence waitOne(Probe& p, int* doneAtFrame) {
    co_await eng::waitSeconds(1.0);
    *doneAtFrame = static_cast<int>(p.engine().time().frameCount());
}

// Counts before it waits, so the count is one for the start plus one for each frame in which it is
// resumed.
eng::Sequence forever(Probe& p, int* steps) {
    for (;;) {
        ++*steps;
        p.rec("step");
        co_await eng::nextFrame();
    }
}

}  // namespace

TEST(Time, TenWaitsOfATenthEndExactlyOneSecondLater) {
    // Every frame time here divides 0.1 s (5, 4, 2 or 1 frames), so each wait can end right on a
    // frame. A rounding error that made waits end a frame late would add up over the ten.
    for (double dt : {0.02, 0.025, 0.05, 0.1}) {
        auto e = coretest::probeEngine();
        auto& p = makeProbe(*e);
        e->runFrames(3, dt);
        int64_t start = -1, end = -1;
        p.startSequence(tenTenths(p, &start, &end, e.get()));
        // The cast may drop a frame: 1.2 / 0.1 falls just under 12 and gives 11 frames. That is
        // still 1.1 s, enough for the ten waits.
        e->runFrames(static_cast<int>(1.2 / dt), dt);
        EXPECT_EQ(end - start, 1000000) << dt;
    }
}

TEST(Time, TimeScaleStretchesWaitsAndRepeats) {
    // 100 frames of 0.02 s are 2 s of real time. At scale 1 the wait ends in frame 50 and pings
    // fall at 0.5, 1.0, 1.5 and 2.0; at 0.5 only 1 s of game time passes, so the wait ends in
    // frame 100 with two pings. At 0 nothing comes due and done keeps its -1.
    const struct {
        float scale;
        int waitDoneAt;
        int pings;
    } rows[] = {{1, 50, 4}, {0.5f, 100, 2}, {0, -1, 0}};
    for (const auto& r : rows) {
        auto e = coretest::probeEngine();
        e->time().setTimeScale(r.scale);
        auto& p = makeProbe(*e);
        int done = -1;
        p.startSequence(waitOne(p, &done));
        p.invokeRepeating("Ping", 0.5, 0.5);
        e->runFrames(100, 0.02);
        EXPECT_EQ(done, r.waitDoneAt) << r.scale;
        EXPECT_EQ(p.pings, r.pings) << r.scale;
    }
}

TEST(Time, RepeatsCarryTheirRemainderAndCancelByName) {
    auto e = coretest::probeEngine();
    auto& p = makeProbe(*e);
    p.invokeRepeating("Ping", 0, 0.1);
    p.invokeRepeating("Pong", 0.05, 0.1);
    e->runFrames(100, 0.03);  // 3 s in frames that never line up with the period
    EXPECT_EQ(p.pings, 31);   // 0, 0.1, ... 3.0: no drift
    EXPECT_TRUE(p.isInvoking("Ping"));

    p.cancelInvoke("Ping");
    // Drops the lines of the first 3 s, so that the count below covers only the next ten frames.
    coretest::take();
    e->runFrames(10, 0.03);
    auto lines = coretest::take();
    EXPECT_EQ(p.pings, 31);
    EXPECT_FALSE(p.isInvoking("Ping"));
    EXPECT_TRUE(p.isInvoking("Pong"));
    // From 3.0 to 3.3 s Pong is due at 3.05, 3.15 and 3.25.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "p:Pong"), 3);

    // Without a name it cancels every repeat of the probe, here the remaining Pong.
    p.cancelInvoke();
    e->runFrames(10, 0.03);
    EXPECT_FALSE(p.isInvoking("Pong"));
    EXPECT_TRUE(coretest::take().empty());

    // A period of 0 means once per frame, not as often as a loop can spin.
    p.pings = 0;
    p.invokeRepeating("Ping", 0, 0);
    e->runFrames(5, 0.03);
    EXPECT_EQ(p.pings, 5);
    p.cancelInvoke();

    // A method the class does not have is a fault of that call, logged, not a crash.
    eng::LogCapture log(e->log());
    p.invoke("NoSuchMethod", 0);
    e->frame(0.03);
    EXPECT_EQ(log.count("no method 'NoSuchMethod'"), 1);
}

TEST(Time, SequenceEndsWithItsObjectAndNeverTouchesItAfterwards) {
    enum class End { Deactivate, DeactivateParent, Destroy, DestroyComponent, LoadScene };
    for (End how : {End::Deactivate, End::DeactivateParent, End::Destroy, End::DestroyComponent, End::LoadScene}) {
        auto e = coretest::probeEngine();
        auto& parent = e->createObject("parent");
        auto& o = e->createObject("o", &parent.transform());
        auto& p = o.addComponent<Probe>();
        int steps = 0;
        p.startSequence(forever(p, &steps));
        e->runFrames(3, 0.02);
        // One step at the start, before any frame, then one in each of the three frames.
        EXPECT_EQ(steps, 4);
        switch (how) {
            case End::Deactivate: o.setActive(false); break;
            case End::DeactivateParent: parent.setActive(false); break;
            case End::Destroy: e->destroy(o); break;
            case End::DestroyComponent: e->destroy(p); break;
            case End::LoadScene: e->scenes().loadNow("core_next.json"); break;
        }
        e->runFrames(3, 0.02);
        // Reactivating must not revive the sequence: deactivation ends it rather than pausing it.
        // The other cases have removed the object or the component, so o and p may not be used
        // from here on.
        if (how == End::Deactivate) o.setActive(true);
        if (how == End::DeactivateParent) parent.setActive(true);
        e->runFrames(3, 0.02);
        EXPECT_EQ(steps, 4) << static_cast<int>(how);
        EXPECT_EQ(e->scheduler().sequenceCount(), 0) << static_cast<int>(how);
    }
}

TEST(Time, SequenceMayDeactivateItsOwnObject) {
    auto e = coretest::probeEngine();
    auto& p = makeProbe(*e);
    int after = 0;
    // Captures nothing and takes what it needs as parameters, because a coroutine keeps its
    // parameters in its own frame while captures stay in the lambda object.
    auto body = [](Probe& self, int* afterWait) -> eng::Sequence {
        co_await eng::nextFrame();
        // Ends the sequence from inside its own running body, which still has to reach the next
        // co_await intact; the part after that wait must not run.
        self.gameObject().setActive(false);
        co_await eng::waitSeconds(0.1);
        ++*afterWait;
    };
    p.startSequence(body(p, &after));
    e->runFrames(20, 0.02);
    p.gameObject().setActive(true);
    e->runFrames(20, 0.02);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(e->scheduler().sequenceCount(), 0);
}

TEST(Time, SequenceOfAnotherComponentEndsWhenThatComponentGoes) {
    auto e = coretest::probeEngine();
    auto& owner = makeProbe(*e, "owner");
    auto& body = makeProbe(*e, "body");
    int steps = 0;
    owner.startSequence(forever(body, &steps));  // body's coroutine, started on owner
    e->runFrames(2, 0.02);
    e->destroy(body.gameObject());
    e->runFrames(5, 0.02);  // body is freed at the end of the first of these frames
    // One step at the start and two in the frames before destroy: the sequence is not resumed even
    // in the frame at whose end body is freed.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(e->scheduler().sequenceCount(), 0);
}

TEST(Time, DelayedDestructionFollowsTheGameClock) {
    auto e = coretest::probeEngine();
    e->time().setTimeScale(0.5f);
    auto& p = makeProbe(*e);
    eng::Ref<eng::GameObject> ref = &p.gameObject();
    e->destroy(p.gameObject(), 0.5);
    e->runFrames(49, 0.02);  // 0.98 s of real time, 0.49 s of game time
    EXPECT_TRUE(ref.alive());
    coretest::take();
    e->frame(0.02);  // the clock reaches 0.5: marked in this frame, removed at its end
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(coretest::take(), (std::vector<std::string>{"p:disable", "p:destroy"}));
    EXPECT_TRUE(e->objects().empty());
}

TEST(Time, ClockNeverRunsBackwards) {
    auto e = coretest::probeEngine();
    // One engine serves all rows, so a NaN or negative scale must not spoil the clock for the rows
    // after it. The 1e30 row shows that the limit holds for the scaled time too, not just for the
    // frame time passed in.
    const struct {
        float scale;
        double dt;
        int64_t advanceUs;
    } rows[] = {{1, 0.02, 20000},
                {-1, 0.02, 0},
                {std::numeric_limits<float>::quiet_NaN(), 0.02, 0},
                {1, -0.5, 0},
                {1, std::numeric_limits<double>::quiet_NaN(), 0},
                {1e30f, 0.02, 100000},
                {1, 5.0, 100000}};  // clamped to 0.1 s a frame
    for (const auto& r : rows) {
        e->time().setTimeScale(r.scale);
        int64_t before = e->time().nowUs();
        e->frame(r.dt);
        EXPECT_EQ(e->time().nowUs() - before, r.advanceUs) << r.scale << " " << r.dt;
    }
}
