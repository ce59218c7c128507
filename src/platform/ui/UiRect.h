#pragma once
// Placement of a UI element inside its parent element (or the canvas). All values are canvas
// pixels with y down: anchor (0, 0) is the parent's top-left corner, (1, 1) its bottom-right.
//
//   anchor box   = parent.min + anchorMin * parent.size .. parent.min + anchorMax * parent.size
//   element size = anchor box size + size
//   pivot point  = anchor box min + anchor box size * pivot + anchoredPosition
//   element min  = pivot point - element size * pivot
//
// With equal anchors `size` is the element's size; with stretched anchors 0 fills the span and
// negative values inset it. An object under a canvas without a UiRect fills its parent.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/CanvasRect.h"

namespace eng {

class Canvas;

class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// The point of the element that anchoredPosition places, in fractions of its own size.
    Vec2 pivot{0.5f, 0.5f};
    /// Offset of the pivot from the anchors' reference point, canvas pixels, y down.
    Vec2 anchoredPosition{0, 0};
    /// Size added to the anchors' span (see above).
    Vec2 size{100, 100};

    /// This element's rectangle inside a parent rectangle.
    CanvasRect layout(const CanvasRect& parent) const;
    /// This element's rectangle on its canvas, walking up the hierarchy (the full canvas when
    /// there is no canvas above it).
    CanvasRect canvasRect() const;
    /// The canvas this element is drawn on, or nullptr.
    Canvas* canvas() const;

    static void reflect(TypeBuilder<UiRect>& t) {
        t.field("anchorMin", &UiRect::anchorMin)
            .field("anchorMax", &UiRect::anchorMax)
            .field("pivot", &UiRect::pivot)
            .field("anchoredPosition", &UiRect::anchoredPosition)
            .field("size", &UiRect::size);
    }
};

/// The rectangle of any object under a canvas: its UiRect's, or its parent's when it has none.
CanvasRect canvasRectOf(const GameObject& object);

}  // namespace eng
