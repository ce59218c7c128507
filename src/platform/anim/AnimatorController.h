#pragma once
// The state machine an animator plays: bool parameters, states with looping clips (and root motion
// a state may carry), and transitions on parameters with a cross-fade. Content format:
//   {"parameters": {"Running": false}, "defaultState": "Idle",
//    "states": [{"name": "Run", "clip": "anim/run.json", "speed": 1, "rootMotion": [0, 0, 1.5]}],
//    "transitions": [{"from": "Idle", "to": "Run", "parameter": "Running", "value": true,
//                     "duration": 0.15}]}
// "from" may be "*" (any state). Root motion is a world-space velocity in units per second.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace eng {

class Engine;

struct AnimatorState {
    std::string name;
    Asset<AnimationClip> clip;
    /// Playback rate of the clip.
    float speed = 1;
    /// World-space velocity given to the animator's object while this state plays.
    Vec3 rootMotion{0};
};

struct AnimatorTransition {
    /// Source state index, or -1 for any state.
    int from = -1;
    int to = 0;
    /// Index into the controller's parameters.
    int parameter = 0;
    bool value = true;
    /// Cross-fade length in game seconds.
    float duration = 0.15f;
};

class AnimatorController {
public:
    /// Parses a controller and loads its clips through the engine's assets; throws std::runtime_error.
    static AnimatorController parse(const nlohmann::json& doc, const std::string& file, Engine& engine);

    const std::vector<std::pair<std::string, bool>>& parameters() const { return parameters_; }
    const std::vector<AnimatorState>& states() const { return states_; }
    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
    int defaultState() const { return defaultState_; }
    /// Index of the named parameter, or -1.
    int parameterIndex(std::string_view name) const;
    /// Index of the named state, or -1.
    int stateIndex(std::string_view name) const;

private:
    std::vector<std::pair<std::string, bool>> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    int defaultState_ = 0;
};

}  // namespace eng
