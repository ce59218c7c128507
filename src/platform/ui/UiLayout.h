#pragma once
// The laid-out tree of one canvas, in draw order (depth first, parents before children).
#include <vector>

#include "platform/ui/CanvasRect.h"

namespace eng {

class Canvas;
class GameObject;

struct UiNode {
    GameObject* object = nullptr;
    CanvasRect rect;
};

/// Appends the canvas object and every active descendant with its rect, in draw order.
void layoutCanvas(const Canvas& canvas, std::vector<UiNode>& out);

}  // namespace eng
