#pragma once
// The root of a UI tree. Elements are the canvas object's descendants; they are drawn in hierarchy
// order (depth first, parents before children, siblings in order), later ones on top, and pointer
// events go to the topmost element under the pointer.
//
// The canvas is designed for a reference resolution (720 x 1280 portrait) and scaled to the screen
// by one factor, the largest that fits the reference into the screen; the canvas then spans
// screen / scale canvas pixels, so the shorter relative side is exactly the reference and the other
// side grows. Headless, the screen is 720 x 1280 and the scale is 1.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/CanvasRect.h"

namespace eng {

class Canvas : public Component {
public:
    /// Canvases draw in ascending order (equal values: creation order); higher ones are on top.
    int sortOrder = 0;
    /// The resolution the layout is designed for.
    Vec2 referenceResolution{720, 1280};

    /// Screen pixels per canvas pixel for the current screen size.
    float scale() const;
    /// Size of the canvas in canvas pixels.
    Vec2 size() const;
    /// The whole canvas, (0, 0) at its top-left.
    CanvasRect rect() const { return {0, 0, size().x, size().y}; }
    /// Converts a screen position (pixels from the window's top-left, y down) to canvas pixels.
    Vec2 screenToCanvas(Vec2 screen) const { return screen / scale(); }
    /// Converts canvas pixels to a screen position.
    Vec2 canvasToScreen(Vec2 canvas) const { return canvas * scale(); }

    static void reflect(TypeBuilder<Canvas>& t) {
        t.field("sortOrder", &Canvas::sortOrder).field("referenceResolution", &Canvas::referenceResolution);
    }
};

}  // namespace eng
