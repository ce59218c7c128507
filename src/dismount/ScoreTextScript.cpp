/*
 * Moves and fades the number each frame tick, and destroys its object once the age reaches
 * fadeTime. The age comes from one of two clocks, depending on whether startTime was changed from
 * outside after the start.
 */
#include "dismount/ScoreTextScript.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/render/TextMesh.h"

namespace game {

void ScoreTextScript::onStart() {
    startUs_ = engine().time().nowUs();
    startTime = static_cast<float>(engine().time().time());
    startWritten_ = startTime;
    started_ = true;
}

double ScoreTextScript::age() const {
    const eng::GameClock& clock = engine().time();
    // ScoreTextJoin restarts the fade by writing startTime; the values then differ and the float
    // time below takes over.
    if (started_ && startTime == startWritten_)
        return static_cast<double>(clock.nowUs() - startUs_) / eng::GameClock::kMicro;
    return clock.time() - startTime;
}

void ScoreTextScript::onFrameTick() {
    const float dt = static_cast<float>(engine().time().deltaTime());
    transform().translateLocal({0.0f, dt, 0.0f});
    // With fadeTime 1, an age of 0.25 gives an alpha of 0.75.
    const float alpha = 1.0f - static_cast<float>(age()) / fadeTime;
    gameObject().requireComponent<eng::TextMesh>().color = eng::Color{1.0f, 1.0f, 1.0f, alpha};
    if (alpha <= 0.0f) engine().destroy(gameObject());
}

}  // namespace game
