#pragma once
// Moves its object along a designer-made list of points, once per frame, turning to each point's
// rotation on arrival and removing the object after the last point.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class SimpleCar : public eng::Component {
public:
    /// The points to visit, in order.
    std::vector<eng::Ref<eng::GameObject>> waypoints;
    /// Arrival radius (fixed).
    float WPradius = 0.2f;
    /// Index of the point being driven to.
    int32_t current = 0;
    /// Travel speed, units per second.
    float speed = 0;

    static void reflect(eng::TypeBuilder<SimpleCar>& t);
    void onFrameTick() override;
};

}  // namespace game
