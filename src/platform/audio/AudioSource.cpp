/*
 * Tracks what is playing by the game's clock, never by asking the mixer. Each voice records its
 * clip, start time and channel; one main voice serves Play, and a list holds the one-shots. The
 * channel matters only for stopping a sound early.
 */
#include "platform/audio/AudioSource.h"

#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"

namespace eng {

Audio* AudioSource::audio() const { return engine().findSubsystem<Audio>(); }

// A clip of 2.5 seconds started at 10 sounds until just before 12.5. A loop sounds until it is
// stopped, unless its clip has no length.
bool AudioSource::sounding(const Voice& v) const {
    if (!v.clip) return false;
    if (v.loop) return v.clip->length() > 0;
    return engine().time().realTime() < v.start + v.clip->length();
}

AudioSource::Voice AudioSource::startVoice(const std::shared_ptr<AudioClip>& c, bool loopIt) {
    Voice v;
    v.clip = c;
    v.start = engine().time().realTime();
    v.loop = loopIt;
    // The channel stays -1 without an audio subsystem or a free channel, yet the voice is still
    // timed as if heard.
    if (Audio* a = audio()) v.channel = a->play(*c, loopIt, volume);
    return v;
}

void AudioSource::stopVoice(Voice& v) {
    // A voice that has ended may have handed its mixer channel to another source.
    if (v.clip && v.channel >= 0 && sounding(v))
        if (Audio* a = audio()) a->stop(v.channel, *v.clip);
    // Clearing the voice makes a second stop harmless, as when onDestroy follows onDisable.
    v = Voice{};
}

void AudioSource::Play() {
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        engine().log().warning("AudioSource on '" + gameObject().name() + "' is disabled and cannot play");
        return;
    }
    stopVoice(main_);
    main_ = startVoice(clip.shared(), loop);
    mainOn_ = true;
}

void AudioSource::PlayOneShot(const Asset<AudioClip>& c) {
    c.get();  // an empty clip throws, as using any empty reference does
    if (!isActiveAndEnabled()) {
        engine().log().warning("AudioSource on '" + gameObject().name() + "' is disabled and cannot play");
        return;
    }
    // Finished shots are dropped here so the list does not grow with each call. They need no
    // stopVoice, since they have already ended.
    std::erase_if(shots_, [this](const Voice& v) { return !sounding(v); });
    shots_.push_back(startVoice(c.shared(), false));
}

void AudioSource::Stop() {
    stopVoice(main_);
    mainOn_ = false;
    for (Voice& v : shots_) stopVoice(v);
    shots_.clear();
}

bool AudioSource::isPlaying() const {
    if (mainOn_ && sounding(main_)) return true;
    for (const Voice& v : shots_)
        if (sounding(v)) return true;
    return false;
}

void AudioSource::onEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::onDisable() { Stop(); }

void AudioSource::onDestroy() { Stop(); }

}  // namespace eng
