#pragma once
// How the program joins the audio library.
#include "platform/audio/Audio.h"

namespace eng {
class Engine;
class TypeRegistry;

/// Adds AudioSource.
void registerAudioTypes(TypeRegistry& registry);
/// Adds the audio subsystem (device or silent driver) and the loader of AudioClip assets (WAV).
Audio& installAudio(Engine& engine, AudioOutput output = AudioOutput::Auto);
}  // namespace eng
