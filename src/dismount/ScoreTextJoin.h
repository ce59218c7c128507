#pragma once
// Keeps the floating score numbers readable: a tumbling body knocks several parts at once, and
// each knock floats its own number up from nearly the same place. A new number that appears next
// to one that is still young adds its points to that one, which starts its fade again, and goes.
// The score itself is not touched; only what floats up is joined.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class ScoreTextJoin : public eng::Component {
public:
    /// Numbers closer than this across the main camera's view (and than twice this along it), in
    /// world units, overlap on screen.
    float radius = 0.8f;
    /// Seconds after it appeared (or last took in another) during which a number takes in others.
    float window = 0.4f;

    /// Hides the number until it has looked for one to join: it is made during a physics step and
    /// would otherwise be drawn once on top of that one.
    void onCreate() override;
    /// Joins this number to a young one nearby, if there is one; else shows it.
    void onStart() override;

    /// The points this number shows.
    int points() const { return points_; }

    static void reflect(eng::TypeBuilder<ScoreTextJoin>& t) {
        t.field("radius", &ScoreTextJoin::radius).field("window", &ScoreTextJoin::window);
    }

private:
    /// Adds `points` to this number and starts its fade and its window again.
    void takeIn(int points);

    eng::Color colour_{1.0f, 1.0f, 1.0f, 1.0f};
    int points_ = 0;
    double since_ = 0;
    bool shown_ = false;
};

}  // namespace game
