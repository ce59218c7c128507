#pragma once
// An axis-aligned rectangle on the UI canvas, in canvas pixels. The canvas origin is its top-left
// corner and y grows downwards, like screen and pointer coordinates.
#include "platform/core/Math.h"

namespace eng {

struct CanvasRect {
    float x = 0;  ///< Left edge.
    float y = 0;  ///< Top edge.
    float w = 0;  ///< Width.
    float h = 0;  ///< Height.

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + w, y + h}; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    Vec2 size() const { return {w, h}; }
    /// Edges included, so that adjacent elements share their border pixels' hits deterministically.
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    bool operator==(const CanvasRect&) const = default;
};

}  // namespace eng
