#pragma once
// A source that plays clips: Play() plays `clip` from the start (looping when `loop` is set; a
// loop is how music plays), PlayOneShot(c) plays another clip over it without changing `clip`,
// Stop() ends everything. isPlaying() is true while the clip (or a one-shot) has not reached its
// end on the game's real clock: unscaled time that stops while the game is paused. It tells the
// same with a sound device and with the silent driver, so runs repeat exactly.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {

class Audio;

class AudioSource : public Component {
public:
    Asset<AudioClip> clip;
    bool loop = false;
    /// 0..1, taken when a clip starts.
    float volume = 1;
    /// Play the clip when the source is enabled.
    bool playOnAwake = false;

    /// Plays `clip` from its start (restarts it when playing); nothing without a clip.
    void Play();
    /// Plays `c` once, over whatever plays; `clip` is unchanged.
    void PlayOneShot(const Asset<AudioClip>& c);
    /// Stops the clip and every one-shot.
    void Stop();
    /// Whether the clip or a one-shot is still sounding.
    bool isPlaying() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(TypeBuilder<AudioSource>& t) {
        t.field("clip", &AudioSource::clip)
            .field("loop", &AudioSource::loop)
            .field("volume", &AudioSource::volume)
            .field("playOnAwake", &AudioSource::playOnAwake)
            .method("Play", &AudioSource::Play)
            .method("Stop", &AudioSource::Stop);
    }

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double start = 0;
        bool loop = false;
        int channel = -1;
    };
    bool sounding(const Voice& v) const;
    Voice startVoice(const std::shared_ptr<AudioClip>& c, bool loop);
    void stopVoice(Voice& v);
    Audio* audio() const;
    Voice main_;
    bool mainOn_ = false;
    std::vector<Voice> shots_;
};

}  // namespace eng
