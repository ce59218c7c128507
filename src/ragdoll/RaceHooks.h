#pragma once
// The race as the libraries below the race controller see it. The controller provides it to the
// engine at its creation (engine().provide<RaceHooks>); the ragdoll side and the runners find it
// with engine().provided<RaceHooks>(), which throws when no race runs, so a callback that needs
// the race ends there, as a missing reference would end it. Code that also runs without a race
// asks engine().findProvided<RaceHooks>(), which gives nullptr then.
#include <cstdint>
#include <string_view>

#include "platform/time/Sequence.h"

namespace game {

class RaceHooks {
public:
    static constexpr std::string_view kProvidedName = "the race controller";

    /// The race is decided (the player's progress bar is full).
    virtual bool isRaceOver() const = 0;
    /// Ends the race: ranks the runners and shows the result.
    virtual void endRace() = 0;
    /// Plays the hit sound (unless it is already playing).
    virtual void playHitSound() = 0;
    /// Starts the camera's hit zoom.
    virtual void startHitZoom() = 0;
    /// The timed sequence that shows the win panel; the caller starts it on itself.
    virtual eng::Sequence winScreen() = 0;
    /// The level being played.
    virtual int32_t raceLevel() const = 0;

protected:
    ~RaceHooks() = default;
};

}  // namespace game
