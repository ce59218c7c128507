#pragma once
// A part of the engine (physics, animation, rendering, input, audio) that takes its turn at fixed
// points of the frame. The core knows subsystems only through this interface.
#include <nlohmann/json_fwd.hpp>

namespace eng {

class Engine;
class GameObject;
class Component;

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
    /// A new scene was built; `settings` is the scene file's "settings" object (may be null).
    virtual void onSceneLoaded(Engine&, const nlohmann::json& /*settings*/) {}
};

}  // namespace eng
