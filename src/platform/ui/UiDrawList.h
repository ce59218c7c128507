#pragma once
// What the renderer draws of the UI, after the cameras: every visible Image and Text of every
// canvas, in draw order (canvases by sortOrder, then hierarchy order; later items on top).
//
// Rects are canvas pixels with the origin at the canvas's top-left and y down; map the canvas
// (0, 0)..canvasSize onto the whole viewport (for GL: an orthographic projection with top = 0,
// bottom = canvasSize.y). Only active objects with enabled components are listed; an Image whose
// fill is 0 or a Text with no text is still listed (renderers may skip it).
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/CanvasRect.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace eng {

class Engine;
class Component;

enum class UiDrawKind { Image, Text };

struct UiDrawItem {
    UiDrawKind kind = UiDrawKind::Image;
    /// The element's rect on the canvas.
    CanvasRect rect;
    /// Final colour (a button's pressed/disabled tint already applied).
    Color color;
    /// Image: the visible fraction of the width, 0..1, growing from fillOrigin. Draw
    /// rect.x .. rect.x + rect.w * fill (Left) or the right part (Right), with the texture's u
    /// coordinates cut the same way, so the texture is not squeezed.
    float fill = 1;
    FillOrigin fillOrigin = FillOrigin::Left;
    /// Image: content path of the texture, empty for a plain colour.
    std::string texture;
    /// Text: UTF-8 text, line height in canvas pixels, horizontal alignment inside rect; the lines
    /// are centred vertically in rect. No wrapping.
    std::string text;
    float fontSize = 0;
    TextAlign alignment = TextAlign::Center;
    /// The component this item comes from.
    const Component* source = nullptr;
};

struct UiFrame {
    /// Size of the canvas in canvas pixels (720 x 1280 headless).
    Vec2 canvasSize{720, 1280};
    /// Screen pixels (window coordinates) per canvas pixel.
    float scale = 1;
    std::vector<UiDrawItem> items;
};

/// Lays out every canvas of the running scene and lists what to draw. Canvases of different
/// reference resolutions share the first canvas's size in the frame (one canvas is the usual case).
UiFrame buildUiFrame(Engine& engine);

}  // namespace eng
