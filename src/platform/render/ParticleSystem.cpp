/*
 * Runs one emitter. Each frame tick first ages and moves the living particles and removes the
 * expired ones, then, while playing, adds the cycle's burst and the particles due from the steady
 * rate. Play() restarts the cycle, while Stop() ends emission and lets living particles finish.
 * New particles pass through emitOne(), which drops them once maxParticles is reached.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"

namespace eng {

Random& ParticleSystem::random() {
    // Seeded at the first emission, so systems that never emit take nothing from the engine.
    if (!random_) random_.emplace(engine().random().next());
    return *random_;
}

void ParticleSystem::Play() {
    playing_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    burstDone_ = false;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::onEnable() {
    // Only the first enable can start playback; enabling again leaves the state alone.
    if (!awoke_) {
        awoke_ = true;
        if (playOnAwake) Play();
    }
}

void ParticleSystem::Emit(int n) {
    for (int i = 0; i < n; ++i) emitOne();
}

void ParticleSystem::emitOne() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Random& r = random();
    // A direction inside the cone around the object's up axis.
    float cosMax = std::cos(std::clamp(spreadAngle, 0.0f, 180.0f) * math::kDeg2Rad);
    // A uniform height between cosMax and 1 spreads directions evenly over the cone's cap instead
    // of crowding its axis.
    float cz = 1.0f - r.value() * (1.0f - cosMax);
    float phi = r.range(0.0f, 2 * math::kPi);
    float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
    Vec3 local{sz * std::cos(phi), cz, sz * std::sin(phi)};
    Vec3 dir = transform().rotation() * local;
    Particle p;
    p.position = transform().position();
    p.velocity = dir * startSpeed * (1.0f - r.value() * std::clamp(speedVariation, 0.0f, 1.0f));
    p.color = colors.empty() ? Color{} : colors[static_cast<size_t>(r.range(0, static_cast<int>(colors.size())))];
    p.size = startSize * (0.75f + 0.5f * r.value());
    p.age = 0;
    p.lifetime = std::max(0.01f, startLifetime * (0.8f + 0.4f * r.value()));
    p.angle = r.range(0.0f, 360.0f);
    p.spin = r.range(-spin, spin);
    particles_.push_back(p);
}

void ParticleSystem::onFrameTick() {
    const float dt = static_cast<float>(engine().time().deltaTime());
    const Vec3 g{0, -9.81f * gravityModifier, 0};
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    if (!burstDone_) {
        burstDone_ = true;
        Emit(burstCount);
    }
    // Fractions carry over: rate 10 at 0.016 s adds 0.16 a frame, so the seventh frame reaches
    // 1.12, emits one and keeps 0.12.
    emitDebt_ += rateOverTime * dt;
    int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
    cycleTime_ += dt;
    if (duration > 0 && cycleTime_ >= duration) {
        if (loop) {
            // Subtracting keeps the overshoot, so cycles do not drift.
            cycleTime_ -= duration;
            burstDone_ = false;
        } else {
            playing_ = false;
        }
    }
}

}  // namespace eng
