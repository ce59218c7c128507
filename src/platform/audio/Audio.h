#pragma once
// The audio subsystem: the SDL2_mixer device, or a silent driver when there is no device (the
// dummy driver of headless runs and CI, or a device that fails to open). Sources ask it for the
// clock and for mixer channels; it pauses the mixer while the game is paused.
#include <memory>

#include "platform/core/Subsystem.h"

namespace eng {

class AudioClip;
struct MixerLibrary;

enum class AudioOutput {
    /// The device unless SDL_AUDIODRIVER is "dummy" or opening fails.
    Auto,
    /// Never open a device.
    Silent,
    /// Open the device even with the dummy driver (tests of the mixer path).
    Device
};

class Audio : public Subsystem {
public:
    Audio(Engine& engine, AudioOutput output);
    ~Audio() override;

    /// True when a mixer device is open; false for the silent driver.
    bool hasDevice() const { return device_; }
    /// Seconds on the game's real clock (unscaled, stopped while paused).
    double now() const;

    /// Starts a clip on a free mixer channel; -1 when silent or no channel is free.
    int play(const AudioClip& clip, bool loop, float volume);
    /// Stops a channel if it still plays that clip: it fades out over a fifth of a second, so a
    /// scene reload or a change of music never clicks. The channel stays taken while it fades.
    void stop(int channel, const AudioClip& clip);
    void setVolume(int channel, float volume);

    void onRender(Engine& engine) override;

private:
    Engine& engine_;
    const MixerLibrary* mixer_ = nullptr;
    bool device_ = false;
    bool ownsSdlAudio_ = false;
    bool mixerPaused_ = false;
};

}  // namespace eng
