#pragma once
// The race as the camera sees it: whether it is decided, and the field of view the hit zoom gives
// the race's camera. The race controller provides it at its creation; the camera's components ask
// engine().findProvided<RaceView>() each late tick (a scene without a race provides none).
#include <optional>
#include <string_view>

namespace eng {
class Camera;
}

namespace game {

class RaceView {
public:
    static constexpr std::string_view kProvidedName = "the race controller";

    /// The race is decided (the player's progress bar is full).
    virtual bool isRaceOver() const = 0;
    /// The field of view the hit zoom last gave this camera, when it is the race's zoomed camera
    /// and a zoom has run; nothing otherwise.
    virtual std::optional<float> hitZoomFieldOfView(const eng::Camera& camera) const = 0;

protected:
    ~RaceView() = default;
};

}  // namespace game
