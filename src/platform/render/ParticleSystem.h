#pragma once
// A small particle emitter for confetti and effects: bursts and a continuous rate, particles
// with a lifetime, a start speed inside a cone around the object's up axis, gravity, spin and a
// colour picked from a list. It simulates on the game clock in its frame tick and draws its
// random numbers from a generator seeded once from the engine's, so runs repeat under a seed
// whether or not anything is drawn.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {

class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    /// Emit again every `duration` seconds; false plays one cycle.
    bool loop = true;
    float duration = 5;
    /// Particles per second while playing.
    float rateOverTime = 10;
    /// Particles at the start of every cycle.
    int burstCount = 0;
    float startLifetime = 2;
    float startSpeed = 5;
    /// Each particle's speed is startSpeed times a factor from 1 - speedVariation to 1.
    float speedVariation = 0.3f;
    float startSize = 0.2f;
    /// Half-angle in degrees of the emission cone around the object's up axis (180: every way).
    float spreadAngle = 25;
    /// Multiplies a gravity of 9.81 units/s² downwards.
    float gravityModifier = 1;
    /// Slows particles down: fraction of speed lost per second.
    float drag = 0;
    /// Largest spin in degrees per second (random in -spin..spin).
    float spin = 360;
    /// Colours picked at random per particle (white when empty).
    std::vector<Color> colors;
    /// Alpha goes to 0 over the last part of the lifetime.
    bool fadeOut = true;
    /// Flat spinning pieces of paper instead of round dots.
    bool confetti = false;
    int maxParticles = 1000;

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        Color color;
        float size;
        float age;
        float lifetime;
        float angle;
        float spin;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    bool isPlaying() const { return playing_; }

    void Play();
    void Stop();
    void Clear() { particles_.clear(); }
    /// Emits n particles now.
    void Emit(int n);

    void onEnable() override;
    void onFrameTick() override;

    static void reflect(TypeBuilder<ParticleSystem>& t) {
        t.field("playOnAwake", &ParticleSystem::playOnAwake)
            .field("loop", &ParticleSystem::loop)
            .field("duration", &ParticleSystem::duration)
            .field("rateOverTime", &ParticleSystem::rateOverTime)
            .field("burstCount", &ParticleSystem::burstCount)
            .field("startLifetime", &ParticleSystem::startLifetime)
            .field("startSpeed", &ParticleSystem::startSpeed)
            .field("speedVariation", &ParticleSystem::speedVariation)
            .field("startSize", &ParticleSystem::startSize)
            .field("spreadAngle", &ParticleSystem::spreadAngle)
            .field("gravityModifier", &ParticleSystem::gravityModifier)
            .field("drag", &ParticleSystem::drag)
            .field("spin", &ParticleSystem::spin)
            .field("colors", &ParticleSystem::colors)
            .field("fadeOut", &ParticleSystem::fadeOut)
            .field("confetti", &ParticleSystem::confetti)
            .field("maxParticles", &ParticleSystem::maxParticles)
            .method("Play", &ParticleSystem::Play)
            .method("Stop", &ParticleSystem::Stop)
            .method("Clear", &ParticleSystem::Clear)
            .method("Emit", &ParticleSystem::Emit);
    }

private:
    Random& random();
    void emitOne();

    std::vector<Particle> particles_;
    std::optional<Random> random_;
    bool playing_ = false;
    bool awoke_ = false;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    bool burstDone_ = false;
};

}  // namespace eng
