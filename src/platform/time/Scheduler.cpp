/*
 * Keeps suspended coroutines, calls by method name and delayed destroys on the host's game clock,
 * and runDue serves them in that order. start runs a coroutine to its first wait; the awaitables
 * call suspend, which writes a wake time and an earliest frame into the promise, and runDue
 * resumes it once both are reached. Ended entries are blanked or flagged first and erased later,
 * because component code run from here can call back into the scheduler.
 */
#include "platform/time/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/time/GameClock.h"

namespace eng {

namespace {
int64_t toUs(double s) { return std::llround(s * GameClock::kMicro); }
}  // namespace

void WaitSeconds::await_suspend(Sequence::Handle h) const {
    if (h.promise().scheduler) h.promise().scheduler->suspend(h, seconds);
}
void NextFrame::await_suspend(Sequence::Handle h) const {
    if (h.promise().scheduler) h.promise().scheduler->suspend(h, 0.0);
}

Scheduler::~Scheduler() {
    for (auto& e : sequences_)
        if (e.handle) e.handle.destroy();
}

void Scheduler::suspend(Sequence::Handle h, double seconds) {
    auto& p = h.promise();
    const GameClock& clock = host_.schedulerClock();
    p.wakeUs = clock.nowUs() + std::max<int64_t>(0, toUs(seconds));
    // The frame limit keeps nextFrame, whose wait is 0, from being taken again in the same step:
    // suspended in frame 7, it gets minFrame 8.
    p.minFrame = clock.frameCount() + 1;
    // A wait that ends before this frame's sequence step would still be taken in this frame.
    if (host_.beforeSequenceStep() && seconds > 0) p.minFrame = clock.frameCount();
}

bool Scheduler::finished(const SeqEntry& e) const { return !e.handle || e.handle.done(); }

void Scheduler::start(Component& owner, Sequence sequence) {
    if (!sequence.valid()) return;
    SeqEntry e{sequence.release(), refWeak(&owner), &owner, nextOrder_++};
    // Must be set before the first resume, since the body's first co_await reads it.
    e.handle.promise().scheduler = this;
    sequences_.push_back(e);
    resume(sequences_.back());
}

void Scheduler::resume(SeqEntry& entry) {
    // Work on a copy: resuming may start new sequences and reallocate the list.
    SeqEntry e = entry;
    auto owner = e.owner.lock();
    auto& p = e.handle.promise();
    // A sequence can be a method of one component and be started on another. The owner must be on
    // an active object; the body's component only has to be callable.
    auto body = p.bodyOwner.lock();
    bool bodyGone = p.hasBodyOwner && (!body || !host_.callable(*body, false));
    if (!owner || !host_.callable(*owner, true) || bodyGone) {
        entry.handle = {};
        e.handle.destroy();
        return;
    }
    // A sequence that starts another re-enters this method from its own resume, so the outer
    // handle and kill flag are saved and put back.
    Sequence::Handle outer = current_;
    bool outerKilled = killCurrent_;
    current_ = e.handle;
    killCurrent_ = false;
    bool ok = host_.dispatchTimed(*owner, "timed sequence", [&] {
        e.handle.resume();
        // The promise only stores an escaped exception; throwing it again here hands it to the
        // host, which reports the failure as false.
        if (p.error) std::rethrow_exception(std::exchange(p.error, nullptr));
    });
    bool killed = killCurrent_;
    current_ = outer;
    killCurrent_ = outerKilled;
    if (!ok || killed || e.handle.done()) {
        // Looked up by order, since the list may have moved. If stopSequences already blanked the
        // entry, the copy in e still holds the frame to free.
        for (auto& x : sequences_)
            if (x.order == e.order) x.handle = {};
        e.handle.destroy();
    }
}

void Scheduler::stopSequences(const Component& owner) {
    for (auto& e : sequences_) {
        if (e.ownerRaw == &owner && e.handle) {
            // A sequence cannot free itself while it runs; it ends when it next suspends.
            if (e.handle == current_) killCurrent_ = true;
            else e.handle.destroy();
            e.handle = {};
        }
    }
    // While runDue loops by index, entries are only blanked here; it erases them after its loop.
    if (!running_) std::erase_if(sequences_, [](const SeqEntry& e) { return !e.handle; });
}

void Scheduler::schedule(Component& owner, std::string_view method, double delay, double period) {
    calls_.push_back({refWeak(&owner), &owner, std::string(method),
                      host_.schedulerClock().nowUs() + std::max<int64_t>(0, toUs(delay)),
                      period < 0 ? -1 : std::max<int64_t>(0, toUs(period)), nextOrder_++});
}

void Scheduler::cancel(const Component& owner, std::string_view method) {
    for (auto& c : calls_)
        if (c.ownerRaw == &owner && c.method == method) c.cancelled = true;
}

void Scheduler::cancelAll(const Component& owner) {
    for (auto& c : calls_)
        if (c.ownerRaw == &owner) c.cancelled = true;
}

bool Scheduler::isScheduled(const Component& owner, std::string_view method) const {
    // A new component can get a dead one's address, so a raw match counts only while the weak
    // reference lives.
    for (const auto& c : calls_)
        if (!c.cancelled && c.ownerRaw == &owner && c.method == method && !c.owner.expired()) return true;
    return false;
}

void Scheduler::destroyLater(GameObject& object, double delay) {
    destroys_.push_back({host_.watch(object), host_.schedulerClock().nowUs() + std::max<int64_t>(0, toUs(delay))});
}

void Scheduler::runDue() {
    running_ = true;
    const int64_t now = host_.schedulerClock().nowUs();
    const int64_t frame = host_.schedulerClock().frameCount();

    // Sequences, in the order they were started; ones started during this step wait for the next.
    const uint64_t lastOrder = nextOrder_;
    for (size_t i = 0; i < sequences_.size(); ++i) {
        if (sequences_[i].order >= lastOrder || finished(sequences_[i])) continue;
        auto& p = sequences_[i].handle.promise();
        if (p.wakeUs <= now && p.minFrame <= frame) resume(sequences_[i]);
    }
    std::erase_if(sequences_, [](const SeqEntry& e) { return !e.handle; });

    // Scheduled calls: always the earliest due first (ties in scheduling order), so several calls
    // due in one frame run in time order; a repeat's next time is its due time plus the period.
    for (int guard = 0; guard < 100000; ++guard) {
        CallEntry* best = nullptr;
        for (auto& c : calls_) {
            if (c.cancelled || c.dueUs > now) continue;
            if (!best || c.dueUs < best->dueUs || (c.dueUs == best->dueUs && c.order < best->order)) best = &c;
        }
        if (!best) break;
        auto owner = best->owner.lock();
        // The call may schedule more and move calls_, so it works from copies, and best is updated
        // beforehand and not touched afterwards.
        std::string method = best->method;
        // A repeat due at 1000000 us with a period of 300000, run at 1050000, is next due at
        // 1300000, so lateness does not add up.
        if (best->periodUs < 0) best->cancelled = true;
        else if (best->periodUs == 0) best->dueUs = now + 1;  // a period of 0 means once per frame
        else best->dueUs += best->periodUs;
        if (!owner || !host_.callable(*owner, false)) {
            best->cancelled = true;
            continue;
        }
        host_.dispatchTimed(*owner, method.c_str(), [&] { host_.invokeByName(*owner, method); });
    }
    std::erase_if(calls_, [](const CallEntry& c) { return c.cancelled || c.owner.expired(); });

    for (auto& d : destroys_) {
        if (d.dueUs > now) continue;
        if (auto o = d.object.lock()) host_.destroyDue(*o);
        // Resetting makes the entry count as expired, so it is erased below even if something
        // still holds the object.
        d.object.reset();
    }
    std::erase_if(destroys_, [](const DestroyEntry& d) { return d.object.expired(); });
    running_ = false;
}

void Scheduler::dropDead() {
    for (auto& e : sequences_) {
        auto o = e.owner.lock();
        // An owner on an inactive object passes this test; its sequence ends only when resume next
        // asks for an active one.
        if (e.handle && (!o || !host_.callable(*o, false))) {
            e.handle.destroy();
            e.handle = {};
        }
    }
    std::erase_if(sequences_, [](const SeqEntry& e) { return !e.handle; });
    std::erase_if(calls_, [this](const CallEntry& c) {
        auto o = c.owner.lock();
        return c.cancelled || !o || !host_.callable(*o, false);
    });
    std::erase_if(destroys_, [](const DestroyEntry& d) { return d.object.expired(); });
}

}  // namespace eng
