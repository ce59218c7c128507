/*
 * Opens the mixer device in steps (SDL audio, the mixer's function table, then the device itself)
 * and falls back to silence with a log line when a step fails. After that device_ decides
 * everything: while it is false, play returns -1 and the channel calls return without touching
 * mixer_, which may be null. A channel is just a number that the mixer can reuse once its sound
 * ends, so stop compares clips before acting.
 */
#include "platform/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/MixerLibrary.h"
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
    // SDL audio that was already running belongs to someone else; only a start made here is undone
    // later.
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            engine_.log().warning(std::string("audio: no sound device (") + SDL_GetError() + "), sound is silent");
            return;
        }
        ownsSdlAudio_ = true;
    }
    std::string why;
    mixer_ = MixerLibrary::get(why);
    if (!mixer_) {
        engine_.log().warning("audio: no mixer (" + why + "), sound is silent");
        if (ownsSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The destructor still runs after this early return, so clearing the flag prevents a
        // second quit.
        ownsSdlAudio_ = false;
        return;
    }
    if (mixer_->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine_.log().warning(std::string("audio: the device did not open (") + Mix_GetError() + "), sound is silent");
        if (ownsSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSdlAudio_ = false;
        return;
    }
    // Caps the sounds at 32 at once, counting those still fading out; with all of them taken, play
    // returns -1.
    mixer_->allocateChannels(32);
    device_ = true;
}

Audio::~Audio() {
    if (device_) {
        // Channel -1 means all channels. The device closes before the SDL audio subsystem beneath
        // it shuts down.
        mixer_->haltChannel(-1);
        mixer_->closeAudio();
    }
    if (ownsSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double Audio::now() const { return engine_.time().realTime(); }

int Audio::play(const AudioClip& clip, bool loop, float volume) {
    if (!device_) return -1;
    auto* chunk = static_cast<Mix_Chunk*>(clip.mixerChunk(*mixer_));
    if (!chunk) return -1;
    // The volume is set first: a fade-in rises to the channel's volume at its start.
    const int channel = mixer_->groupAvailable(-1);
    if (channel < 0) return -1;
    setVolume(channel, volume);
    // A loop count of -1 repeats endlessly and 0 plays once; the final -1 sets no time limit.
    return loop ? mixer_->fadeInChannelTimed(channel, chunk, -1, kLoopFadeInMs, -1)
                : mixer_->playChannelTimed(channel, chunk, 0, -1);
}

void Audio::stop(int channel, const AudioClip& clip) {
    if (!device_ || channel < 0) return;
    // A channel that is already fading is left alone, so a repeated stop does not start the fade
    // again.
    if (mixer_->playing(channel) && mixer_->getChunk(channel) == clip.mixerChunk(*mixer_) &&
        mixer_->fadingChannel(channel) != MIX_FADING_OUT)
        mixer_->fadeOutChannel(channel, kFadeOutMs);
}

void Audio::setVolume(int channel, float volume) {
    if (!device_ || channel < 0) return;
    // Adding 0.5 rounds to the nearest step of 128: 0.7 gives 89.6, then 90. The clamp also keeps
    // out negative values, which SDL_mixer takes as a query that sets nothing.
    mixer_->volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

void Audio::onRender(Engine& engine) {
    // Acts only when the pause state changes, not on every frame.
    if (!device_ || engine.paused() == mixerPaused_) return;
    mixerPaused_ = engine.paused();
    if (mixerPaused_) mixer_->pause(-1);
    else mixer_->resume(-1);
}

}  // namespace eng
