#pragma once
// Shows the player what is coming before it can be seen: while a car off the picture will drive
// into it within `warnTime`, a marker stands at that side's edge of the screen, at the height of
// the lane where the car will come in, pointing in. The nearer the car's entry, the larger and
// stronger its marker. One marker stands for a side's lane at a time (the car that comes soonest),
// and only between `topY` and `bottomY` of the canvas, clear of the bars at the top, and for lanes
// not behind the player's runner. Markers go once the race is over.
//
// Each late tick, after the camera has moved, it follows every car along the points it drives
// (a traffic car's lane, a simple car's list) at its speed for `warnTime` and finds when its
// footprint first shows in the main camera's picture.
#include <cstdint>
#include <vector>

#include "camera/CarFootprints.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {
class Image;
class UiRect;
}  // namespace eng

namespace game {

class TrafficWarning : public eng::Component {
public:
    /// The markers of the left and the right edge (inactive as loaded), each a UI element placed
    /// by its pivot; its size as loaded is its size when the car is about to come in.
    std::vector<eng::Ref<eng::UiRect>> leftMarkers;
    std::vector<eng::Ref<eng::UiRect>> rightMarkers;
    /// Seconds before a car comes into the picture that its marker shows.
    float warnTime = 2.0f;
    /// A marker's size and opacity, as a share of the full ones, when its car is `warnTime` away.
    float farScale = 0.6f;
    float farOpacity = 0.5f;
    /// The band of canvas heights (y down) where markers may stand.
    float topY = 0;
    float bottomY = 1280;
    /// The player's runner: lanes more than `behindRoom` behind it (along z) are not warned of.
    /// Without it every lane is.
    eng::Ref<eng::Transform> Player;
    float behindRoom = 1.5f;

    /// One marker as shown: its side (-1 left, +1 right), the depth (world z) of the lane at its
    /// height, where that lane meets the picture's edge (world x), and in how many seconds its
    /// car comes in (which its size and opacity show).
    struct Shown {
        int side;
        float laneZ;
        float edgeX;
        float entersIn;
    };
    /// The markers shown after the last late tick, soonest first.
    const std::vector<Shown>& shown() const { return shown_; }

    void onStart() override;
    void onLateTick() override;

    static void reflect(eng::TypeBuilder<TrafficWarning>& t);

private:
    struct Marker {
        eng::UiRect* rect;
        eng::Vec2 size;
        std::vector<std::pair<eng::Image*, float>> images;  // with each one's opacity as loaded
    };
    struct Coming {
        Shown shown;
        float canvasY;
    };
    void findComing();
    void place(std::vector<Marker>& markers, int side);
    static std::vector<Marker> markersOf(const std::vector<eng::Ref<eng::UiRect>>& list);

    std::vector<Marker> left_, right_;
    std::vector<Coming> coming_;
    std::vector<Shown> shown_;
    CarFootprints footprints_;
};

}  // namespace game
