/*
 * Walks a canvas's hierarchy depth first, resolving each rect from the parent's rect already
 * computed, so one pass places the whole tree.
 */
#include "platform/ui/UiLayout.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

namespace eng {

namespace {
void layoutChildren(const GameObject& parent, const CanvasRect& rect, std::vector<UiNode>& out) {
    for (Transform* t : parent.transform().children()) {
        GameObject& o = t->gameObject();
        // Skips the whole subtree, since nothing below an inactive object is active in the
        // hierarchy.
        if (!o.activeInHierarchy()) continue;
        const UiRect* r = o.getComponent<UiRect>();
        const CanvasRect own = r ? r->layout(rect) : rect;
        // Added before its children, so they come later and are drawn on top.
        out.push_back({&o, own});
        layoutChildren(o, own, out);
    }
}
}  // namespace

void layoutCanvas(const Canvas& canvas, std::vector<UiNode>& out) {
    GameObject& root = canvas.gameObject();
    const CanvasRect rect = canvas.rect();
    out.push_back({&root, rect});
    layoutChildren(root, rect, out);
}

}  // namespace eng
