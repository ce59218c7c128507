/*
 * Wraps the SDL_mixer device and falls back to silence when there is none. The constructor decides
 * once whether a device is open, and the playing methods check that flag first, so silent runs
 * pass through the same calls without touching the mixer. Callers hold a plain channel number,
 * which the mixer may reuse once a sound ends, so stop also takes the clip to prove that the
 * channel is still theirs.
 */
#include "platform/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"

namespace eng {

namespace {
// A sound that stops mid-wave clicks: stopped voices fade out, and loops (music, which starts
// anywhere in its waveform) fade in.
constexpr int kFadeOutMs = 200;
constexpr int kLoopFadeInMs = 60;
}  // namespace

Audio::Audio(Engine& engine, AudioOutput output) : engine_(engine) {
    if (output == AudioOutput::Silent) return;
    const char* driver = SDL_getenv("SDL_AUDIODRIVER");
    if (output == AudioOutput::Auto && driver && std::strcmp(driver, "dummy") == 0) {
        engine_.log().debug("audio: dummy driver, sound is silent");
        return;
    }
    // SDL audio started elsewhere is left alone: ownsSdlAudio_ is set only when this object
    // started it, and only then does it shut it down.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            engine_.log().warning(std::string("audio: no sound device (") + SDL_GetError() + "), sound is silent");
            return;
        }
        ownsSdlAudio_ = true;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine_.log().warning(std::string("audio: the device did not open (") + Mix_GetError() + "), sound is silent");
        // Undone here and the flag cleared, or the destructor would quit the subsystem a second
        // time.
        if (ownsSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSdlAudio_ = false;
        return;
    }
    Mix_AllocateChannels(32);
    device_ = true;
}

// Channels are halted before the device closes, and SDL audio goes last because the mixer runs on
// top of it.
Audio::~Audio() {
    if (device_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    if (ownsSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double Audio::now() const { return engine_.time().realTime(); }

int Audio::play(const AudioClip& clip, bool loop, float volume) {
    if (!device_) return -1;
    auto* chunk = static_cast<Mix_Chunk*>(clip.mixerChunk());
    if (!chunk) return -1;
    // The volume is set first: a fade-in rises to the channel's volume at its start.
    const int channel = Mix_GroupAvailable(-1);
    // With all 32 channels busy the new sound is dropped; playing ones are not cut off.
    if (channel < 0) return -1;
    setVolume(channel, volume);
    return loop ? Mix_FadeInChannel(channel, chunk, -1, kLoopFadeInMs) : Mix_PlayChannel(channel, chunk, 0);
}

// A channel already fading out is skipped, so a repeated stop does not restart the fade.
void Audio::stop(int channel, const AudioClip& clip) {
    if (!device_ || channel < 0) return;
    if (Mix_Playing(channel) && Mix_GetChunk(channel) == clip.mixerChunk() &&
        Mix_FadingChannel(channel) != MIX_FADING_OUT)
        Mix_FadeOutChannel(channel, kFadeOutMs);
}

void Audio::setVolume(int channel, float volume) {
    if (!device_ || channel < 0) return;
    // Clamps, then scales to the mixer's 0 to 128 with rounding: 0.3 gives 38.4 + 0.5, cut to 38,
    // and 1.7 gives 128.
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

void Audio::onRender(Engine& engine) {
    // Acts only when the pause state changes, so the mixer is not paused or resumed again on every
    // frame.
    if (!device_ || engine.paused() == mixerPaused_) return;
    mixerPaused_ = engine.paused();
    if (mixerPaused_) Mix_Pause(-1);
    else Mix_Resume(-1);
}

}  // namespace eng
