#pragma once
// Plays the game the way a person would, only through injected pointer input: on the race it
// puts a finger on the on-screen joystick and pushes it towards the finish (the runner runs while
// the stick is held), steering a little to the side or lifting the finger as its plan through the
// traffic of the next couple of seconds says (RoutePlanner), and taps the button of a result panel
// once it is shown. On a menu it taps the button that starts the game.
//
// Call update() before every frame with that frame's length; it looks at the state the previous
// frame left and queues the events the coming frame's input step takes. Its choices depend only on
// the game state and its own generator, so a seed and a fixed frame time repeat a run exactly.
#include <cstdint>
#include <optional>

#include "app/RoutePlanner.h"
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

    /// How far ahead, in game seconds, the autopilot plans: over 40 seeds 2 to 2.5 s gave the
    /// quickest races with the fewest hits (15.7 s a race at 2.2 s, 16.1 at 1.6 s, 17.1 at 1.2 s).
    static constexpr double kHorizon = 2.2;
    /// Room kept around a car beyond its half-size: along the road (x) and across it (z). More room
    /// made it wait longer and meet more cars, as it found itself with no clear way more often.
    static constexpr float kMarginX = 0.25f;
    static constexpr float kMarginZ = 0.15f;
    /// The smaller of the two sidesteps it tries, as a deflection of the stick.
    static constexpr float kSidestep = 0.45f;
    /// Seconds a person takes to read a result panel before tapping its button.
    static constexpr double kReadPanel = 0.8;

    Autopilot(eng::Engine& engine, uint32_t seed);

    /// One look and one move; dt is the coming frame's real length in seconds.
    void update(double dt);
    /// Off: it only taps (menus, result panels) and leaves the joystick to someone else.
    void setSteering(bool on) { steering_ = on; }
    /// On: it plays carelessly, the stick held straight ahead from the first frame, never waiting
    /// for a car or stepping aside.
    void setCareless(bool on) { careless_ = on; }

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
    RoutePlanner planner_;
    Decision decision_ = Decision::Idle;
    int sceneLoads_ = -1;
    double clock_ = 0;        // real seconds since the autopilot started
    double shownSince_ = -1;  // when a button to tap was first seen (-1: none)
    double lastTap_ = -1e9;
    double standingSince_ = -1;  // dismount: since when the runner has stood (-1: it is down)
    int taps_ = 0;
    bool steering_ = true;
    bool careless_ = false;

    bool holding_ = false;
    eng::Vec2 fingerAt_{0, 0};
    eng::Vec2 centre_{0, 0};
    float steer_ = 0;
    double nextPlan_ = -1;               // game time of the next plan
    double runningSince_ = -1;           // game time since when it has held the stick (-1: not)
    std::optional<float> plannedSteer_;  // the current step: a sideways part to run with, or standing

    float runSpeed_ = 1.0f;
    eng::Vec3 lastRunner_{0.0f};
    double lastRunnerTime_ = -1;
};

}  // namespace app
