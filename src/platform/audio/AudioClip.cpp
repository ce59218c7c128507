/*
 * Handles a WAV in two stages: fromWav decodes it once to check it and measure its length, and
 * mixerChunk decodes it again for the mixer when it is first played. The length is therefore known
 * without a sound device.
 */
#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <stdexcept>

#include "platform/audio/MixerLibrary.h"

namespace eng {

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string bytes, const std::string& name) {
    SDL_AudioSpec format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The argument 1 makes SDL close rw itself, on failure too.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &format, &buffer, &length))
        throw std::runtime_error("audio clip '" + name + "': " + SDL_GetError());
    SDL_FreeWAV(buffer);
    const int frameBytes = (SDL_AUDIO_BITSIZE(format.format) / 8) * format.channels;
    if (frameBytes <= 0 || format.freq <= 0) throw std::runtime_error("audio clip '" + name + "': no samples");
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->wav_ = std::move(bytes);
    clip->name_ = name;
    clip->frequency_ = format.freq;
    clip->channels_ = format.channels;
    // For 16-bit stereo a frame is 2 * 2 = 4 bytes, so 176400 bytes are 44100 frames, or 1 second
    // at 44100 Hz. The integer division drops a partial last frame.
    clip->length_ = static_cast<double>(length / static_cast<Uint32>(frameBytes)) / format.freq;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::silence(double seconds, const std::string& name) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = name;
    clip->length_ = seconds > 0 ? seconds : 0;
    clip->frequency_ = 44100;
    clip->channels_ = 1;
    return clip;
}

void* AudioClip::mixerChunk(const MixerLibrary& mixer) const {
    // Clips without WAV bytes give null. A failed decode leaves chunk_ null, so the next call
    // tries again.
    if (!chunk_ && !wav_.empty()) {
        SDL_RWops* rw = SDL_RWFromConstMem(wav_.data(), static_cast<int>(wav_.size()));
        if (rw) chunk_ = mixer.loadWavRw(rw, 1);
        if (chunk_) mixer_ = &mixer;
    }
    return chunk_;
}

AudioClip::~AudioClip() {
    // Freeing a chunk is safe after the mixer closed: it only clears channels that still exist.
    if (chunk_) mixer_->freeChunk(static_cast<Mix_Chunk*>(chunk_));
}

}  // namespace eng
