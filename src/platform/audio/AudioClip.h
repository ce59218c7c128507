#pragma once
// A sound loaded from a WAV file (PCM 8/16/32-bit or float, any rate and channel count). It keeps
// the file for the mixer and knows its length.
#include <memory>
#include <string>

namespace eng {

struct MixerLibrary;

class AudioClip {
public:
    /// Decodes a WAV file's bytes; throws std::runtime_error naming `name` and the reason.
    static std::shared_ptr<AudioClip> fromWav(std::string bytes, const std::string& name);
    /// A silent clip of a given length (tests, placeholders).
    static std::shared_ptr<AudioClip> silence(double seconds, const std::string& name = "silence");

    /// Length in seconds.
    double length() const { return length_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    const std::string& name() const { return name_; }
    /// The WAV file as loaded (empty for generated clips).
    const std::string& wav() const { return wav_; }

    /// Mixer use: the decoded chunk for the open device, made on first use.
    void* mixerChunk(const MixerLibrary& mixer) const;
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

private:
    AudioClip() = default;
    std::string wav_;
    std::string name_;
    double length_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
    mutable void* chunk_ = nullptr;
    /// The mixer that made chunk_, which frees it.
    mutable const MixerLibrary* mixer_ = nullptr;
};

}  // namespace eng
