#pragma once
// The engine: one object that owns every piece of engine state (objects, clock, scheduler,
// registry, assets, scenes, subsystems) and runs the frame in its documented order. Tests make a
// fresh one per case.
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Subsystem.h"
#include "platform/scene/SceneHost.h"
#include "platform/time/GameClock.h"
#include "platform/time/SchedulerHost.h"

namespace eng {

class Scheduler;
class TypeRegistry;
class AssetStore;
class SceneManager;

struct EngineConfig {
    uint32_t seed = 1;
    /// Folder that content paths (scenes, templates, clips) are relative to.
    std::string contentDir = "content";
    /// Folder for the settings store and event logs.
    std::string dataDir;
    bool logToStderr = true;
};

/// Where the frame is; tests pin the order with it.
enum class FramePhase { Idle, Input, Start, Early, Physics, Frame, Sequences, Animation, Late, Render, EndOfFrame };

// The engine is the one object that owns all of the core: the scheduler and the scene code reach
// it only through the narrow interfaces it implements (SchedulerHost, SceneHost).
class Engine final : public SceneHost, private SchedulerHost {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    Log& log() override { return log_; }
    Random& random() { return random_; }
    GameClock& time() { return clock_; }
    Scheduler& scheduler() { return *scheduler_; }
    TypeRegistry& types() override { return *types_; }
    AssetStore& assets() override { return *assets_; }
    SceneManager& scenes() { return *scenes_; }
    FramePhase phase() const { return phase_; }

    /// Runs one frame of real length dt seconds in the documented order.
    void frame(double dt);
    /// Runs n frames of dt each (stops early when quit is requested).
    void runFrames(int n, double dt);

    /// The application went to the background (true) or came back: the clock stops while paused.
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    void requestQuit(int exitCode = 0) {
        quit_ = true;
        exitCode_ = exitCode;
    }
    bool quitRequested() const { return quit_; }
    int exitCode() const { return exitCode_; }

    // Subsystems
    template <class T, class... A>
    T& addSubsystem(A&&... args) {
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *s;
        subsystemIndex_[typeid(T)] = s.get();
        auto same = std::find_if(subsystemTypes_.begin(), subsystemTypes_.end(),
                                 [](const auto& e) { return e.first == &typeid(T); });
        if (same != subsystemTypes_.end()) same->second = s.get();
        else subsystemTypes_.emplace_back(&typeid(T), s.get());
        subsystems_.push_back(std::move(s));
        return ref;
    }
    template <class T>
    T* findSubsystem() const {
        // Components ask every frame: the few subsystems are matched by their type's address
        // first, and by the type's hashed name only where that finds none.
        for (const auto& [type, s] : subsystemTypes_)
            if (type == &typeid(T)) return static_cast<T*>(s);
        auto it = subsystemIndex_.find(typeid(T));
        return it == subsystemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }
    /// The subsystem of type T; throws NullReference when the engine has none.
    template <class T>
    T& subsystem() const {
        if (T* s = findSubsystem<T>()) return *s;
        throw NullReference("the engine has no such subsystem");
    }
    const std::vector<std::unique_ptr<Subsystem>>& subsystems() const override { return subsystems_; }

    // Interfaces provided by scene components
    /// Makes `provider` the running scene's implementation of interface I, until it is destroyed
    /// or another component provides I. Lets a library reach a component of a library above it
    /// without including it.
    template <class I, class C>
    void provide(C& provider) {
        static_assert(std::is_base_of_v<Component, C> && std::is_base_of_v<I, C>);
        provisions_[typeid(I)] = Provision{Ref<Component>(provider), static_cast<I*>(&provider)};
    }
    /// The running scene's implementation of I; throws NullReference when none is provided or
    /// its component is destroyed. I names what it stands for in `kProvidedName`.
    template <class I>
    I& provided() const {
        if (I* i = findProvided<I>()) return *i;
        throw NullReference("nothing in the scene provides " + std::string(I::kProvidedName));
    }
    /// The running scene's implementation of I, or nullptr when none is provided or its component
    /// is destroyed: for code that also runs where I is absent (a component of a scene without a
    /// race, say).
    template <class I>
    I* findProvided() const {
        auto it = provisions_.find(typeid(I));
        if (it == provisions_.end() || !it->second.owner.alive()) return nullptr;
        return static_cast<I*>(it->second.implementation);
    }

    // Objects
    /// A new, active, empty object in the running scene.
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    /// Copies an object (a template or a scene object) with its hierarchy and field values into the
    /// scene. References inside the copied hierarchy point to the copy; others stay. Creation and
    /// onEnable run inside this call.
    GameObject& instantiate(const GameObject& original, const Vec3* position = nullptr, const Quat* rotation = nullptr,
                            Transform* parent = nullptr);
    GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation) {
        return instantiate(original, &position, &rotation, nullptr);
    }
    /// Copies of objects with their components and field values, in list order, not yet in the
    /// scene: a parent in the list becomes the copy's parent (others are dropped), references to
    /// listed objects and their components point to the copies, other references stay.
    std::vector<std::shared_ptr<GameObject>> copyObjects(const std::vector<const GameObject*>& originals) override;
    /// Marks an object and its descendants for removal at the end of the frame, or after a delay
    /// of game-clock seconds.
    void destroy(GameObject& object, double delay = 0);
    /// Marks one component for removal at the end of the frame.
    void destroy(Component& component);
    /// Active scene objects with this tag, in creation order.
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    /// First active scene object with this tag, or nullptr.
    GameObject* findWithTag(std::string_view tag) const;
    /// First active scene object with this name, or nullptr.
    GameObject* find(std::string_view name) const;
    /// Keeps an object (with its hierarchy) alive across scene loads; it must be a root.
    void keepAlive(GameObject& object);
    /// Every object of the running scene (templates excluded), in creation order.
    const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }
    /// Components of the running scene in creation order (destroyed ones until end of frame).
    const std::vector<Component*>& components() const { return components_; }
    /// Increases whenever a hierarchy may have changed shape: objects entering or leaving the scene,
    /// a component added or removed, a parent changed. What a walk of a hierarchy found (pointers
    /// included) stays valid while this is unchanged.
    uint64_t structureStamp() const { return structureStamp_; }
    /// Notes a change of shape (objects and transforms call it).
    void structureChanged() { ++structureStamp_; }

    /// Runs f as callback `callback` of component c: an exception is logged in one line naming
    /// the class, the callback and the object, and the engine carries on. Returns false on a fault.
    template <class F>
    bool dispatch(Component& c, const char* callback, F&& f) {
        struct Depth {
            int& d;
            explicit Depth(int& x) : d(++x) {}
            ~Depth() { --d; }
        } depth(dispatchDepth_);
        try {
            f();
            return true;
        } catch (const std::exception& e) {
            reportFault(c, callback, e.what());
        } catch (...) {
            reportFault(c, callback, "unknown exception");
        }
        return false;
    }
    void reportFault(const Component& c, std::string_view callback, std::string_view what);

    // Engine internals used by the loader, the copier and components.
    /// The registered class of a component's dynamic type, or nullptr.
    const TypeInfo* classOf(const std::type_info& type) const;
    /// Calls the method of that name on every component of the object (GameObject::sendMessage).
    void sendMessage(GameObject& to, std::string_view method, const MessageArg& arg);
    std::shared_ptr<GameObject> makeObject(std::string name) override;
    std::shared_ptr<Component> makeComponent(const TypeInfo& type);
    void registerComponent(Component& c);
    /// Puts fully built hierarchies into the scene; runs creation steps (list order) and then
    /// onEnable of every enabled component on active objects.
    void addToScene(const std::vector<std::shared_ptr<GameObject>>& objects) override;
    void onActiveChanged(std::vector<GameObject*>& activated, std::vector<GameObject*>& deactivated);
    void onComponentEnabled(Component& c, bool on);
    void onTagChanged(GameObject& o, const std::string& oldTag);
    /// Destroys every scene object that is not kept alive (scene unload): at once, or, when
    /// called from inside a callback, marked at once and removed at the end of the frame, so
    /// that the running callback and the frame's loops never touch freed components.
    void clearScene() override;
    /// True while a component callback, sequence step or scheduled call runs.
    bool insideCallback() const { return dispatchDepth_ > 0; }
    /// Frees objects marked for destruction (end of frame).
    void removeDestroyed();

    // The scene code's view of the engine.
    Engine& sceneEngine() override { return *this; }
    const std::string& contentDir() const override { return config_.contentDir; }

private:
    // The scheduler's view of the engine.
    const GameClock& schedulerClock() const override { return clock_; }
    bool beforeSequenceStep() const override { return phase_ < FramePhase::Sequences; }
    bool callable(const Component& component, bool activeObject) const override;
    bool dispatchTimed(Component& component, const char* callback, const std::function<void()>& run) override {
        return dispatch(component, callback, run);
    }
    void invokeByName(Component& component, const std::string& method) override;
    std::weak_ptr<GameObject> watch(GameObject& object) override { return object.weak_from_this(); }
    void destroyDue(GameObject& object) override { destroy(object); }

    void runStartPhase();
    template <class F>
    void tickAll(Component::Hook hook, const char* callback, F&& f);
    std::vector<Component*>& hookList(Component::Hook hook);
    std::vector<std::shared_ptr<GameObject>> copyList(const std::vector<const GameObject*>& originals,
                                                      bool renormalise);
    void markDestroyed(GameObject& o);

    EngineConfig config_;
    Log log_;
    Random random_;
    GameClock clock_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<TypeRegistry> types_;
    std::unique_ptr<AssetStore> assets_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::unordered_map<std::type_index, Subsystem*> subsystemIndex_;
    std::vector<std::pair<const std::type_info*, Subsystem*>> subsystemTypes_;
    struct Provision {
        Ref<Component> owner;
        void* implementation = nullptr;
    };
    std::unordered_map<std::type_index, Provision> provisions_;

    std::vector<std::shared_ptr<GameObject>> objects_;
    std::unordered_map<std::string, std::vector<GameObject*>> byTag_;
    std::vector<Component*> components_;
    /// The components of classes with each tick hook, in creation order, so a tick visits only them.
    static constexpr std::array<Component::Hook, 4> kTickHooks{Component::kEarlyTick, Component::kPhysicsTick,
                                                               Component::kFrameTick, Component::kLateTick};
    std::array<std::vector<Component*>, kTickHooks.size()> tickLists_;
    std::vector<Component*> startQueue_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    uint64_t nextObjectId_ = 1;
    uint64_t nextComponentIndex_ = 1;
    uint64_t structureStamp_ = 0;
    FramePhase phase_ = FramePhase::Idle;
    int dispatchDepth_ = 0;
    bool paused_ = false;
    bool quit_ = false;
    int exitCode_ = 0;
};

}  // namespace eng
