#pragma once
// Runs timed sequences whose wait is over and scheduled calls that are due (frame step 5), and
// delayed destruction. Everything here is on the game clock; repeats carry their remainder.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/SchedulerHost.h"
#include "platform/time/Sequence.h"

namespace eng {

class Component;
class GameObject;

class Scheduler {
public:
    explicit Scheduler(SchedulerHost& host) : host_(host) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Takes the sequence, runs it at once up to its first wait, and keeps it while it waits.
    void start(Component& owner, Sequence sequence);
    /// Ends the sequences owned by this component (never resumed again).
    void stopSequences(const Component& owner);
    int sequenceCount() const { return static_cast<int>(sequences_.size()); }

    void schedule(Component& owner, std::string_view method, double delay, double period);
    void cancel(const Component& owner, std::string_view method);
    void cancelAll(const Component& owner);
    bool isScheduled(const Component& owner, std::string_view method) const;

    void destroyLater(GameObject& object, double delay);

    /// Frame step 5: resumes due sequences (in start order), then runs due calls in due order.
    void runDue();
    /// Drops everything (scene unload keeps only entries of objects kept alive).
    void dropDead();

    // Awaitable use.
    void suspend(Sequence::Handle h, double seconds);

private:
    struct SeqEntry {
        Sequence::Handle handle;
        std::weak_ptr<Component> owner;
        const Component* ownerRaw;
        uint64_t order;
    };
    struct CallEntry {
        std::weak_ptr<Component> owner;
        const Component* ownerRaw;
        std::string method;
        int64_t dueUs;
        int64_t periodUs;  // < 0: once
        uint64_t order;
        bool cancelled = false;
    };
    struct DestroyEntry {
        std::weak_ptr<GameObject> object;
        int64_t dueUs;
    };
    void resume(SeqEntry& e);
    bool finished(const SeqEntry& e) const;

    SchedulerHost& host_;
    std::vector<SeqEntry> sequences_;
    std::vector<CallEntry> calls_;
    std::vector<DestroyEntry> destroys_;
    uint64_t nextOrder_ = 1;
    bool running_ = false;
    Sequence::Handle current_{};
    bool killCurrent_ = false;
};

}  // namespace eng
