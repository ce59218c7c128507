/*
 * Derives the canvas scale and size from the current screen, assuming 720 x 1280 without a
 * UiSystem.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace eng {

float Canvas::scale() const {
    Vec2 screen{720, 1280};
    if (auto* ui = engine().findSubsystem<UiSystem>()) screen = ui->screenSize();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    // For the default reference, a 1080 x 2400 screen gives min(1.5, 1.875) = 1.5, hence a 720 x
    // 1600 canvas.
    return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
}

Vec2 Canvas::size() const {
    Vec2 screen{720, 1280};
    if (auto* ui = engine().findSubsystem<UiSystem>()) screen = ui->screenSize();
    return screen / scale();
}

}  // namespace eng
