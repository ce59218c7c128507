#pragma once
// What the scheduler needs of the engine that owns it: the clock, where the frame is, and calls
// into components through the engine's fault containment. The engine implements it, so that the
// time library includes nothing of the engine's other parts.
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Component;
class GameClock;
class GameObject;

class SchedulerHost {
public:
    /// The game clock that waits, repeats and delays run on.
    virtual const GameClock& schedulerClock() const = 0;
    /// True before this frame's sequence step: a wait that ends before it is taken in this frame.
    virtual bool beforeSequenceStep() const = 0;
    /// A component that may still be called: not destroyed and, with `activeObject`, on an
    /// object active in the hierarchy (what a timed sequence's owner must be).
    virtual bool callable(const Component& component, bool activeObject) const = 0;
    /// Runs `run` as the component's callback `callback`: a fault is logged in one line and
    /// contained; false then.
    virtual bool dispatchTimed(Component& component, const char* callback, const std::function<void()>& run) = 0;
    /// Calls the component's method of this registered name; throws when its class has none.
    virtual void invokeByName(Component& component, const std::string& method) = 0;
    /// A handle that tells when the object is freed.
    virtual std::weak_ptr<GameObject> watch(GameObject& object) = 0;
    /// Destroys an object whose delay ran out.
    virtual void destroyDue(GameObject& object) = 0;

protected:
    ~SchedulerHost() = default;
};

}  // namespace eng
