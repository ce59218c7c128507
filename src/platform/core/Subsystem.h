#pragma once
// A part of the engine (physics, animation, rendering, input, audio) that takes its turn at fixed
// points of the frame. The core knows subsystems only through this interface.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class Engine;
class GameObject;
class Component;

/// A scene setting that does not fit: where it is under "settings" ("physics.gravity") and why.
struct SettingProblem {
    std::string setting;
    std::string message;
};

class Subsystem {
public:
    virtual ~Subsystem() = default;
    /// Frame step 1: poll events and hand pointer input to the UI.
    virtual void onInput(Engine&) {}
    /// Frame step 3, after the physics ticks of one fixed step: step the world, deliver contacts.
    virtual void onPhysicsStep(Engine&, double /*fixedDt*/) {}
    /// Frame step 6: evaluate animators and write poses.
    virtual void onAnimate(Engine&) {}
    /// Frame step 8: draw cameras, then the UI.
    virtual void onRender(Engine&) {}
    /// End of frame: a component is about to be freed.
    virtual void onComponentRemoved(Component&) {}
    /// Before a scene load touches the running scene: adds a problem for each of the file's settings
    /// (may be null) this subsystem reads and that onSceneLoaded could not apply.
    virtual void checkSceneSettings(const nlohmann::json& /*settings*/, std::vector<SettingProblem>& /*out*/) const {}
    /// A new scene was built and its settings passed every check; `settings` is the scene file's "settings" object (may
    /// be null).
    virtual void onSceneLoaded(Engine&, const nlohmann::json& /*settings*/) {}
};

}  // namespace eng
