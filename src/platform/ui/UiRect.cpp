/*
 * Computes element rectangles from anchors, pivot and size. layout() is the single step from
 * parent to child, and canvasRectOf() repeats it down from the nearest canvas.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace eng {

CanvasRect UiRect::layout(const CanvasRect& parent) const {
    const Vec2 pmin = parent.min();
    const Vec2 psize = parent.size();
    const Vec2 amin = pmin + anchorMin * psize;
    const Vec2 amax = pmin + anchorMax * psize;
    const Vec2 span = amax - amin;
    // Stretched across a 720 wide parent with size -40 and pivot 0.5: span 720, width 680, pivot
    // point 360, left edge 20.
    const Vec2 sz = span + size;
    const Vec2 pivotPoint = amin + span * pivot + anchoredPosition;
    const Vec2 min = pivotPoint - sz * pivot;
    return {min.x, min.y, sz.x, sz.y};
}

CanvasRect UiRect::canvasRect() const { return canvasRectOf(gameObject()); }

Canvas* UiRect::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

CanvasRect canvasRectOf(const GameObject& object) {
    // A canvas ends the climb with its own rect; without one, the root is laid out in a default
    // 720 x 1280 area.
    if (const auto* c = object.getComponent<Canvas>()) return c->rect();
    const Transform* parent = object.transform().parent();
    CanvasRect outer = parent ? canvasRectOf(parent->gameObject()) : CanvasRect{0, 0, 720, 1280};
    if (const auto* r = object.getComponent<UiRect>()) return r->layout(outer);
    return outer;
}

}  // namespace eng
