#pragma once
// The flight trace: one JSON line per frame, written after the frame:
//   {"frame": 0, "t": 0.016667, "race": 1, "scene": "2", "runners": [{"name": "You",
//    "pos": [x, y, z], "screen": [x, y] or null, "depth": 9.5, "box": [x0, y0, x1, y1] or null,
//    "label": [x, y] or null, "ragdolled": false, "bar": 0.1, "finished": false},
//    ...], "cars": 3, "camera": [x, y, z], "hash": "0123456789abcdef"}
// Runners come in the race controller's order (the player first); pos is the tracked transform
// (world), screen its position in the main camera's viewport (0..1, y down; null behind the
// camera), depth its distance along the camera's view, box the viewport rectangle that the
// runner's drawn body covers (its meshes' bounds, leaving out what hangs under it on the ignore-rays layer:
// labels and shadows), label where its 3D text label (the player's "YOU") shows, bar the runner's
// progress bar. Scenes without a race have no runners; scenes without a main camera have a null
// camera. hash is the StateHash of the frame's end.
#include <cstdio>
#include <string>

#include "app/LineFile.h"
#include "app/StateHash.h"
#include "platform/core/Math.h"

namespace eng {
class Engine;
class Camera;
class GameObject;
}  // namespace eng

namespace app {

class FlightTrace {
public:
    FlightTrace(eng::Engine& engine, LineFile& out);

    /// Writes the line of frame `frame` (counted from 0); `race` is the number of the race being
    /// played or last printed (0 before the first).
    void write(long frame, int race);

private:
    void runners(const eng::Camera* camera);
    /// Appends the viewport box of what `root` draws, or null.
    void box(const eng::GameObject& root, const eng::Mat4& viewProjection);
    /// Appends the viewport point of world point p, or null behind the camera.
    void screenPoint(const eng::Vec3& p, const eng::Mat4& viewProjection);
    void vec(const float* v, int n);
    void num(double v);

    eng::Engine& engine_;
    LineFile& out_;
    StateHash hash_;
    std::string line_;  // reused between frames
};

}  // namespace app
