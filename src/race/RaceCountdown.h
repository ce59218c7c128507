#pragma once
// The race's start: 3, 2, 1, GO over a frozen race. From its creation (after the race
// controller's, which sets the time scale to 1) until GO the time scale is 0, so the game clock,
// the computer runners, the traffic's scheduled spawns and physics all wait; the countdown itself
// runs on unscaled frame time. Input is live all along: a finger may take the stick before GO and
// the runner runs from the first frame of the race. On the first levels a hint shows how to run,
// until the stick is held after GO.
#include <cstdint>

#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {
class AudioClip;
class AudioSource;
class GameObject;
class Joystick;
class Text;
}  // namespace eng

namespace game {

class RaceCountdown : public eng::Component {
public:
    /// The big label that shows 3, 2, 1 and GO!.
    eng::Ref<eng::Text> label;
    /// Unscaled seconds each of 3, 2 and 1 shows.
    float beat = 0.8f;
    /// Unscaled seconds GO! stays after the race has started.
    float goShown = 0.7f;
    /// The "hold the stick to run" hint (inactive as loaded) and the levels that show it (below).
    eng::Ref<eng::GameObject> hint;
    int32_t hintLevels = 3;
    /// The stick whose hold after GO puts the hint away.
    eng::Ref<eng::Joystick> stick;
    /// Where the beeps play: one per number, another at GO.
    eng::Ref<eng::AudioSource> source;
    eng::Asset<eng::AudioClip> Aud_Beep;
    eng::Asset<eng::AudioClip> Aud_Go;

    /// Freezes the race (time scale 0) and shows 3.
    void onCreate() override;
    /// Shows the hint on the first levels.
    void onStart() override;
    /// Counts on unscaled time; at GO the time scale becomes 1.
    void onFrameTick() override;

    /// Whether GO has come (the race runs).
    bool started() const { return shown_ >= 3; }

    static void reflect(eng::TypeBuilder<RaceCountdown>& t);

private:
    void show(int step);
    double elapsed_ = 0;
    int shown_ = -1;  // 0, 1, 2: 3, 2, 1 shown; 3: GO!
    float fontSize_ = 0;
};

}  // namespace game
