#pragma once
// Keeps the floating score numbers readable: a tumbling body knocks several parts at once, and
// each knock floats its own number up from nearly the same place. A new number that would lie over
// one already on screen moves up or down the screen, the shorter way, until it is clear of every
// one. They all rise at the same pace, but a moving camera draws a nearer one rising faster, so
// each frame a number that has come to touch an older one gives way again. Each keeps its own
// points and its own fade; only where a number is drawn changes.
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {
class Camera;
}

namespace game {

class ScoreTextSpacing : public eng::Component {
public:
    /// Width of one character as a fraction of the text's line height (bold digits: about 0.6).
    float glyphWidth = 0.6f;
    /// Space left between two numbers, as a fraction of the line height.
    float gap = 0.1f;

    /// Hides the number until it has found its place: it is made during a physics step and would
    /// otherwise be drawn once where it may lie over another.
    void onCreate() override;
    /// Moves the number clear of the ones on screen, then shows it.
    void onStart() override;
    /// Keeps it clear of the older numbers.
    void onFrameTick() override;

    static void reflect(eng::TypeBuilder<ScoreTextSpacing>& t) {
        t.field("glyphWidth", &ScoreTextSpacing::glyphWidth).field("gap", &ScoreTextSpacing::gap);
    }

private:
    /// Moves the number up or down the screen clear of the others (with a gap when `arriving`).
    void settle(bool arriving);
    /// Screen rectangle in pixels (x right, y up).
    struct ScreenBox {
        eng::Vec2 lo, hi;
    };
    /// Where the camera draws the text, or nothing when part of it lies behind the camera.
    std::optional<ScreenBox> screenBox(const eng::Camera& camera) const;
    /// The shortest shift up (positive) or down the screen, in pixels, that clears `taken`.
    static float clearShift(const ScreenBox& mine, const std::vector<ScreenBox>& taken, float gapPixels);

    eng::Color colour_{1.0f, 1.0f, 1.0f, 1.0f};
    bool shown_ = false;
};

}  // namespace game
