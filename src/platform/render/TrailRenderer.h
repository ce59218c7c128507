#pragma once
// A ribbon behind a moving object: the object's positions of the last `time` seconds of game
// time, drawn facing the camera, its colour and width going from start to end with age.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {

class TrailRenderer : public Component {
public:
    /// Seconds a point of the trail lives.
    float time = 0.5f;
    float startWidth = 0.3f;
    float endWidth = 0.0f;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    /// A new point is added once the object moved this far from the last one.
    float minVertexDistance = 0.1f;
    /// False stops adding points; the existing ones still age and go.
    bool emitting = true;

    struct Point {
        Vec3 position;
        double time;
    };
    /// Points from the oldest to the newest.
    const std::vector<Point>& points() const { return points_; }
    /// Removes every point.
    void Clear() { points_.clear(); }

    void onEnable() override { points_.clear(); }
    void onLateTick() override;

    static void reflect(TypeBuilder<TrailRenderer>& t) {
        t.field("time", &TrailRenderer::time)
            .field("startWidth", &TrailRenderer::startWidth)
            .field("endWidth", &TrailRenderer::endWidth)
            .field("startColor", &TrailRenderer::startColor)
            .field("endColor", &TrailRenderer::endColor)
            .field("minVertexDistance", &TrailRenderer::minVertexDistance)
            .field("emitting", &TrailRenderer::emitting)
            .method("Clear", &TrailRenderer::Clear);
    }

private:
    std::vector<Point> points_;
};

}  // namespace eng
