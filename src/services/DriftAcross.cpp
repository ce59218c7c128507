/*
 * Advances the rect by speed times frame time, then wraps it.
 */
#include "services/DriftAcross.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiRect.h"

namespace game {

void DriftAcross::onFrameTick() {
    eng::UiRect& rect = gameObject().requireComponent<eng::UiRect>();
    float x = rect.anchoredPosition.x + speed * static_cast<float>(engine().time().deltaTime());
    const bool past = speed >= 0 ? x > toX : x < toX;
    // The overshoot is kept: with the defaults, 903 becomes -200 + 3 = -197.
    if (past) x = fromX + (x - toX);
    rect.anchoredPosition.x = x;
}

}  // namespace game
