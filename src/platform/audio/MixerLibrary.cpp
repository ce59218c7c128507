/*
 * Fills a table of mixer function pointers and hands it out whole or not at all. The browser build
 * takes the addresses directly; other builds open the shared library and look up each function by
 * name. The library handle is not kept and nothing closes it, so the pointers stay usable until
 * the process ends.
 */
#include "platform/audio/MixerLibrary.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace eng {

namespace {

#ifdef __ANDROID__
constexpr const char* kMixerFile = "libSDL2_mixer.so";
#else
constexpr const char* kMixerFile = "libSDL2_mixer-2.0.so.0";
#endif

struct Loaded {
    MixerLibrary functions;
    std::string error;
    bool ok = false;
};

#ifdef __EMSCRIPTEN__
// The browser build links the mixer into the page; there is nothing to load.
Loaded load() {
    Loaded l;
    MixerLibrary& m = l.functions;
    // The values must follow the order in which MixerLibrary declares its members. Several share a
    // signature, such as Mix_HaltChannel and Mix_Playing, so swapping those two would still
    // compile.
    m = {&Mix_OpenAudio,      &Mix_CloseAudio,       &Mix_AllocateChannels,   &Mix_HaltChannel,
         &Mix_GroupAvailable, &Mix_PlayChannelTimed, &Mix_FadeInChannelTimed, &Mix_Playing,
         &Mix_GetChunk,       &Mix_FadingChannel,    &Mix_FadeOutChannel,     &Mix_Volume,
         &Mix_Pause,          &Mix_Resume,           &Mix_LoadWAV_RW,         &Mix_FreeChunk};
    l.ok = true;
    return l;
}
#else
// F is deduced from the table's member, so the symbol is cast to exactly that function type. Only
// the first missing name is kept as the error.
template <class F>
bool bind(void* lib, const char* name, F& f, std::string& error) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    if (!f && error.empty()) error = std::string(kMixerFile) + " has no " + name;
    return f != nullptr;
}

Loaded load() {
    Loaded l;
    // Local: the mixer's symbols stay out of the program's scope, as nothing else looks them up.
    void* lib = dlopen(kMixerFile, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        // dlerror may return null, so there is a fallback text.
        l.error = why ? why : std::string(kMixerFile) + " did not load";
        return l;
    }
    MixerLibrary& m = l.functions;
    std::string& e = l.error;
    // The && chain stops at the first missing function and leaves the later members null; ok is
    // then false and get withholds the table.
    l.ok = bind(lib, "Mix_OpenAudio", m.openAudio, e) && bind(lib, "Mix_CloseAudio", m.closeAudio, e) &&
           bind(lib, "Mix_AllocateChannels", m.allocateChannels, e) && bind(lib, "Mix_HaltChannel", m.haltChannel, e) &&
           bind(lib, "Mix_GroupAvailable", m.groupAvailable, e) &&
           bind(lib, "Mix_PlayChannelTimed", m.playChannelTimed, e) &&
           bind(lib, "Mix_FadeInChannelTimed", m.fadeInChannelTimed, e) && bind(lib, "Mix_Playing", m.playing, e) &&
           bind(lib, "Mix_GetChunk", m.getChunk, e) && bind(lib, "Mix_FadingChannel", m.fadingChannel, e) &&
           bind(lib, "Mix_FadeOutChannel", m.fadeOutChannel, e) && bind(lib, "Mix_Volume", m.volume, e) &&
           bind(lib, "Mix_Pause", m.pause, e) && bind(lib, "Mix_Resume", m.resume, e) &&
           bind(lib, "Mix_LoadWAV_RW", m.loadWavRw, e) && bind(lib, "Mix_FreeChunk", m.freeChunk, e);
    return l;
}
#endif

}  // namespace

const MixerLibrary* MixerLibrary::get(std::string& error) {
    // A local static is initialised once, even with several threads calling. A failed load is
    // remembered too: later calls report the same error without trying again.
    static const Loaded loaded = load();
    if (!loaded.ok) error = loaded.error;
    return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace eng
