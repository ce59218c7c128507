#pragma once
// Keeps a group of runners framed: each late tick the camera glides, critically damped, towards
// the centre of the group's bounding box plus an offset. Once the race is decided it frames the
// after-race group from another offset and holds a fixed rotation.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class MultiplayerTargetCamera : public eng::Component {
public:
    /// Objects framed during the race.
    std::vector<eng::Ref<eng::Transform>> targets;
    /// Objects framed once the race is over.
    std::vector<eng::Ref<eng::Transform>> targetsCamera;
    /// Camera position relative to the framing centre during the race.
    eng::Vec3 offset{0.0f};
    /// Camera position relative to the framing centre after the race.
    eng::Vec3 ZoomOffset{0.0f};
    /// Camera rotation (Euler degrees) after the race.
    eng::Vec3 Rot{0.0f};
    /// The last created instance (published for other components; nothing reads it).
    static eng::Ref<MultiplayerTargetCamera> _instance;

private:
    eng::Vec3 velocity{0.0f};

public:
    /// Smoothing time in seconds.
    float smotthetime = 0.5f;

    /// Centre of the bounding box of a group's world positions; false for an empty group.
    static bool framingCentre(const std::vector<eng::Ref<eng::Transform>>& group, eng::Vec3& centre);

    void onCreate() override;
    void onLateTick() override;

    static void reflect(eng::TypeBuilder<MultiplayerTargetCamera>& t) {
        t.field("targets", &MultiplayerTargetCamera::targets)
            .field("targetsCamera", &MultiplayerTargetCamera::targetsCamera)
            .field("offset", &MultiplayerTargetCamera::offset)
            .field("ZoomOffset", &MultiplayerTargetCamera::ZoomOffset)
            .field("Rot", &MultiplayerTargetCamera::Rot)
            .field("smotthetime", &MultiplayerTargetCamera::smotthetime);
    }
};

}  // namespace game
