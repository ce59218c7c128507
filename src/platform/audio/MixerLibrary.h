#pragma once
// The SDL2_mixer functions the audio subsystem calls, loaded when a device first opens. Linked into
// the program, the mixer and its decoders' own libraries (FluidSynth, JACK, GLib, D-Bus and thirty
// more) were loaded and relocated at every start, a run that never opens a device included (every
// headless run): about 17 M instructions and 3 ms before main.
#include <string>

#include <SDL_mixer.h>

namespace eng {

struct MixerLibrary {
    decltype(&Mix_OpenAudio) openAudio = nullptr;
    decltype(&Mix_CloseAudio) closeAudio = nullptr;
    decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&Mix_HaltChannel) haltChannel = nullptr;
    decltype(&Mix_GroupAvailable) groupAvailable = nullptr;
    decltype(&Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&Mix_FadeInChannelTimed) fadeInChannelTimed = nullptr;
    decltype(&Mix_Playing) playing = nullptr;
    decltype(&Mix_GetChunk) getChunk = nullptr;
    decltype(&Mix_FadingChannel) fadingChannel = nullptr;
    decltype(&Mix_FadeOutChannel) fadeOutChannel = nullptr;
    decltype(&Mix_Volume) volume = nullptr;
    decltype(&Mix_Pause) pause = nullptr;
    decltype(&Mix_Resume) resume = nullptr;
    decltype(&Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&Mix_FreeChunk) freeChunk = nullptr;

    /// The library, loaded on the first call and kept for the process (as a linked one would be);
    /// null when it cannot be loaded or lacks a function, with `error` saying why.
    static const MixerLibrary* get(std::string& error);
};

}  // namespace eng
