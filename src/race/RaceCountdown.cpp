/*
 * Turns summed unscaled frame time into a step from 0 to 3 and calls show() when that step grows.
 * show() sets the text, plays the sound and, at step 3, lets game time run. The frame tick also
 * sizes the label and, after GO, hides label and hint, then disables the component.
 */
#include "race/RaceCountdown.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"  // Joystick.h needs it complete for its reflect()
#include "race/GameManager.h"

namespace game {

void RaceCountdown::reflect(eng::TypeBuilder<RaceCountdown>& t) {
    t.field("label", &RaceCountdown::label)
        .field("beat", &RaceCountdown::beat)
        .field("goShown", &RaceCountdown::goShown)
        .field("hint", &RaceCountdown::hint)
        .field("hintLevels", &RaceCountdown::hintLevels)
        .field("stick", &RaceCountdown::stick)
        .field("source", &RaceCountdown::source)
        .field("Aud_Beep", &RaceCountdown::Aud_Beep)
        .field("Aud_Go", &RaceCountdown::Aud_Go);
}

void RaceCountdown::onCreate() {
    engine().time().setTimeScale(0.0f);
    // Base for each later size, so the pops never compound.
    fontSize_ = label->fontSize;
    show(0);
}

void RaceCountdown::onStart() {
    if (GameManager* gm = GameManager::_instance.tryGet(); gm && gm->PlayerLevel < hintLevels) hint->setActive(true);
}

void RaceCountdown::show(int step) {
    shown_ = step;
    eng::Text& t = *label;
    t.text = step < 3 ? std::to_string(3 - step) : "GO!";
    if (step == 3) engine().time().setTimeScale(1.0f);
    if (eng::AudioSource* s = source.tryGet()) {
        const eng::Asset<eng::AudioClip>& clip = step < 3 ? Aud_Beep : Aud_Go;
        if (clip) s->PlayOneShot(clip);
    }
}

void RaceCountdown::onFrameTick() {
    elapsed_ += engine().time().unscaledDeltaTime();
    // Keeps the divisor above zero for a zero or negative beat.
    const double b = std::max(static_cast<double>(beat), 1e-3);
    // At beat 0.8, 1.7 s gives floor(2.125) = 2, label 1. A long frame may skip numbers, but the
    // cap still ends on GO.
    const int step = std::min(3, static_cast<int>(std::floor(elapsed_ / b)));
    if (step > shown_) show(step);
    // Each number pops in large and settles.
    const double into = std::clamp(elapsed_ / b - static_cast<double>(shown_), 0.0, 1.0);
    // 1.35 times the base size at a step's start, 1.0875 halfway through the beat, 1 at its end.
    label->fontSize = fontSize_ * static_cast<float>(1.0 + 0.35 * (1.0 - into) * (1.0 - into));
    if (!started()) return;
    if (elapsed_ >= 3 * b + goShown) label->gameObject().setActive(false);
    if (eng::GameObject* h = hint.tryGet(); h && h->activeSelf() && stick->held()) h->setActive(false);
    // Ticking goes on while the hint is up, because this tick watches the stick.
    if (!label->gameObject().activeSelf() && !(hint.tryGet() && hint->activeSelf())) setEnabled(false);
}

}  // namespace game
