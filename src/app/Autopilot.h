#pragma once
// Plays the game the way a person would, only through injected pointer input: on the race it
// puts a finger on the on-screen joystick and keeps it pushed straight towards the finish (the
// runner runs while the stick is held), lifts the finger when running on would meet a car in the
// next moment and standing would not, and taps the button of a result panel once it is shown. On
// a menu it taps the button that starts the game.
//
// Call update() before every frame with that frame's length; it looks at the state the previous
// frame left and queues the events the coming frame's input step takes. Its choices depend only on
// the game state and its own generator, so a seed and a fixed frame time repeat a run exactly.
#include <cstdint>
#include <optional>

#include "app/TrafficWatch.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace eng {
class Engine;
class GameObject;
class Joystick;
}  // namespace eng

namespace game {
class GameManager;
}

namespace app {

class Autopilot {
public:
    /// What the last update chose.
    enum class Decision { Idle, Run, Yield, TapPanel, TapStart };

    /// How far ahead, in game seconds, the autopilot looks for cars: a little longer than a run
    /// across one lane with the room around it takes (about 1.4 s), so it never steps into a lane
    /// it cannot leave in time; longer looks made it wait for cars it would have cleared (over 40
    /// seeds: 16.9 s a race at 1.6 s, 17.4 s at 2 and 2.5 s).
    static constexpr double kHorizon = 1.6;
    /// Room kept around a car beyond its half-size: along the road (x) and across it (z).
    static constexpr float kMarginX = 0.35f;
    static constexpr float kMarginZ = 0.2f;
    /// The smaller of the two sidesteps it tries, as a deflection of the stick.
    static constexpr float kSidestep = 0.45f;
    /// Seconds a person takes to read a result panel before tapping its button.
    static constexpr double kReadPanel = 0.8;

    Autopilot(eng::Engine& engine, uint32_t seed);

    /// One look and one move; dt is the coming frame's real length in seconds.
    void update(double dt);
    /// Off: it only taps (menus, result panels) and leaves the joystick to someone else.
    void setSteering(bool on) { steering_ = on; }

    Decision decision() const { return decision_; }
    /// A finger holds (or is about to hold) the joystick.
    bool holding() const { return holding_; }
    /// The horizontal deflection asked of the stick while holding (-1..1).
    float steer() const { return steer_; }
    /// Buttons tapped so far (result panels and start buttons).
    int taps() const { return taps_; }
    /// The runner's forward speed as measured while running, units per game second.
    float runSpeed() const { return runSpeed_; }

private:
    void newScene();
    void drive(game::GameManager& gm, eng::Joystick& joy);
    /// The stick's sideways part to run with for the runner at p (0: straight ahead), or nothing to
    /// wait; `sideSpeed` is the runner's sideways speed at full deflection, `edge` how far from the
    /// middle the course lets it go (0: no limit).
    std::optional<float> chooseSteer(eng::Vec3 p, float sideSpeed, float edge) const;
    void press(eng::Joystick& joy, float h);
    void release();
    /// Taps the centre of `button`'s object unless it was tapped a moment ago.
    void tap(const eng::GameObject& button, Decision why);
    /// In a dismount scene: taps the standing character's hips, and stands it up with Space a while after
    /// it fell. False when the scene has no dismount controller.
    bool playDismount();
    /// The shown result panel's button, or nullptr.
    const eng::GameObject* shownPanelButton(game::GameManager& gm) const;
    /// An active button bound to the method that starts the game, or nullptr.
    const eng::GameObject* startButton() const;

    eng::Engine& engine_;
    eng::Random random_;
    TrafficWatch traffic_;
    Decision decision_ = Decision::Idle;
    int sceneLoads_ = -1;
    double clock_ = 0;        // real seconds since the autopilot started
    double shownSince_ = -1;  // when a button to tap was first seen (-1: none)
    double lastTap_ = -1e9;
    double standingSince_ = -1;  // dismount: since when the runner has stood (-1: it is down)
    int taps_ = 0;
    bool steering_ = true;

    bool holding_ = false;
    eng::Vec2 fingerAt_{0, 0};
    eng::Vec2 centre_{0, 0};
    float steer_ = 0;
    double yieldUntil_ = -1;

    float runSpeed_ = 1.0f;
    eng::Vec3 lastRunner_{0.0f};
    double lastRunnerTime_ = -1;
};

}  // namespace app
