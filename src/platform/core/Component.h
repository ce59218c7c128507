#pragma once
// The base of every component: lifecycle hooks that the engine calls at its fixed moments, the
// enabled flag, and timed sequences and scheduled repeats owned by the component.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/MessageArg.h"
#include "platform/time/Sequence.h"

namespace eng {

class Engine;
class GameObject;
class Transform;
class TypeInfo;
class Collider;
struct Contact;

class Component : public std::enable_shared_from_this<Component> {
public:
    /// Hooks a class overrides; the engine calls only those (all, for unregistered classes).
    enum Hook : uint32_t {
        kPhysicsTick = 1,
        kFrameTick = 2,
        kLateTick = 4,
        kTriggerEnter = 8,
        kContactBegin = 16,
        kAppPause = 32,
        kEarlyTick = 64,
        kAllHooks = 0xFFFFFFFFu
    };

    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Lifecycle hooks, called by the engine only (each through the dispatcher).
    /// Creation step: once, when the object is first active in the scene.
    virtual void onCreate() {}
    /// Runs inside the call that enables the component or activates its object.
    virtual void onEnable() {}
    /// Before the component's first frame.
    virtual void onStart() {}
    /// Each frame, before the physics steps: what this frame's physics must already see (the
    /// player's steering).
    virtual void onEarlyTick() {}
    /// Each fixed physics step, before the world step.
    virtual void onPhysicsTick() {}
    /// Each frame.
    virtual void onFrameTick() {}
    /// Each frame after animation.
    virtual void onLateTick() {}
    /// Runs inside the call that disables the component or deactivates its object.
    virtual void onDisable() {}
    /// When the object is removed at the end of a frame.
    virtual void onDestroy() {}
    /// A contact with another collider began (after the world step).
    virtual void onContactBegin(const Contact&) {}
    /// Another collider entered a trigger of this object.
    virtual void onTriggerEnter(Collider&) {}
    /// The application went to the background (true) or came back (false).
    virtual void onAppPause(bool) {}

    bool enabled() const { return enabled_; }
    /// Enabling runs onEnable at once when the object is active; disabling runs onDisable at once.
    void setEnabled(bool on);
    /// Enabled, created and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;
    /// Registered type, or nullptr for classes the registry does not know.
    const TypeInfo* type() const { return type_; }
    /// Class name for logs: the registered name, else the C++ name.
    std::string typeName() const;
    /// True once the component or its object is marked for destruction.
    bool destroyed() const;
    uint64_t creationIndex() const { return creationIndex_; }
    bool handles(Hook h) const { return (hooks_ & h) != 0; }

    template <class T>
    T* getComponent() const;

    /// Starts a timed sequence owned by this component; it runs at once up to its first wait.
    void startSequence(Sequence sequence);
    /// Calls the registered method `method` after delay and then every period seconds of game time.
    void invokeRepeating(std::string_view method, double delay, double period);
    /// Calls the registered method once after delay.
    void invoke(std::string_view method, double delay);
    /// Cancels the scheduled calls of one method.
    void cancelInvoke(std::string_view method);
    /// Cancels every scheduled call of this component.
    void cancelInvoke();
    /// Whether a call of the method is scheduled.
    bool isInvoking(std::string_view method) const;

private:
    friend class GameObject;
    friend class Engine;
    friend class SceneLoader;
    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint64_t creationIndex_ = 0;
    uint32_t hooks_ = kAllHooks;
    bool enabled_ = true;
    bool created_ = false;
    bool enableRan_ = false;  // onEnable ran and onDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool destroyRan_ = false;
};

}  // namespace eng

#include "platform/core/GameObject.h"

template <class T>
T* eng::Component::getComponent() const {
    return object_->getComponent<T>();
}
