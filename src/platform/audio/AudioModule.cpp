/*
 * Registers the audio component type and, once per engine, adds the audio subsystem together with
 * the loader that turns WAV files into clips.
 */
#include "platform/audio/AudioModule.h"

#include <stdexcept>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/AssetStore.h"

namespace eng {

void registerAudioTypes(TypeRegistry& registry) { registry.add<AudioSource>("AudioSource"); }

Audio& installAudio(Engine& engine, AudioOutput output) {
    // A repeated call returns the existing subsystem and ignores output, so the first caller picks
    // the driver.
    if (auto* a = engine.findSubsystem<Audio>()) return *a;
    Audio& audio = engine.addSubsystem<Audio>(engine, output);
    engine.assets().addLoader<AudioClip>([](const std::string& path, Engine& e) {
        auto bytes = e.assets().readText(path);
        if (!bytes) throw std::runtime_error("cannot read '" + path + "'");
        return AudioClip::fromWav(std::move(*bytes), path);
    });
    return audio;
}

}  // namespace eng
