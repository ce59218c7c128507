/*
 * Flattens the running scene's canvases into one ordered list of images and texts for a renderer.
 * It finds the canvases, lays each out into nodes, then turns the enabled Image and Text
 * components of each node into draw items holding copies of their values. Node order and component
 * order are kept, so the position in the list is the drawing order.
 */
#include "platform/ui/UiDrawList.h"

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiSystem.h"

namespace eng {

namespace {

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

std::vector<Canvas*> findCanvases(Engine& engine) {
    if (auto* ui = engine.findSubsystem<UiSystem>()) return ui->canvases();
    // No UI subsystem (a renderer on its own): same rule, found by a scan.
    UiSystem scratch(engine);
    // Returned by value, so the list outlives the scratch subsystem.
    return scratch.canvases();
}

}  // namespace

UiFrame buildUiFrame(Engine& engine) {
    UiFrame frame;
    const auto canvases = findCanvases(engine);
    // The first canvas sets size and scale for the whole frame. With no canvas the UI's screen
    // size is used and the scale stays 1; without a UI subsystem either, the UiFrame defaults
    // remain.
    if (!canvases.empty()) {
        frame.canvasSize = canvases.front()->size();
        frame.scale = canvases.front()->scale();
    } else if (auto* ui = engine.findSubsystem<UiSystem>()) {
        frame.canvasSize = ui->screenSize();
    }
    std::vector<UiNode> nodes;
    for (Canvas* canvas : canvases) {
        // layoutCanvas appends, so without clearing, the nodes of earlier canvases would be drawn
        // again.
        nodes.clear();
        layoutCanvas(*canvas, nodes);
        for (const UiNode& n : nodes) {
            // Looked up once per object: the tint affects images on the button's own object, not
            // those of its children, and not its texts.
            const Button* button = n.object->getComponent<Button>();
            for (const auto& c : n.object->components()) {
                if (!c->enabled()) continue;
                if (const auto* img = dynamic_cast<const Image*>(c.get())) {
                    UiDrawItem item;
                    item.kind = UiDrawKind::Image;
                    item.rect = n.rect;
                    // The tint multiplies each channel, so an image red of 0.5 under a tint red of
                    // 0.8 gives 0.4.
                    item.color = button && button->enabled() ? times(img->color, button->tint()) : img->color;
                    item.fill = img->fillAmount();
                    item.fillOrigin = img->fillOrigin;
                    item.texture = img->texture;
                    // A plain pointer to the live component, valid only while that component
                    // exists.
                    item.source = img;
                    frame.items.push_back(std::move(item));
                } else if (const auto* txt = dynamic_cast<const Text*>(c.get())) {
                    UiDrawItem item;
                    item.kind = UiDrawKind::Text;
                    item.rect = n.rect;
                    item.color = txt->color;
                    item.text = txt->text;
                    item.fontSize = txt->fontSize;
                    item.alignment = txt->alignment;
                    item.source = txt;
                    frame.items.push_back(std::move(item));
                }
            }
        }
    }
    return frame;
}

}  // namespace eng
