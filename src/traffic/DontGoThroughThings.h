#pragma once
// Keeps a fast rigid body from passing through thin colliders between physics steps: a ray along
// the last step's movement pulls the body back in front of a solid collider, or tells a trigger's
// object that the body entered it.
#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class DontGoThroughThings : public eng::Component {
public:
    /// Layers the guard ray tests (should leave out the body's own layers).
    eng::LayerMask layerMask = eng::LayerMask::all();
    /// Fraction of minimumExtent by which a pulled-back body still reaches into the obstacle.
    float skinWidth = 0.1f;
    /// Smallest half-size of the collider's bounds, taken before the first frame.
    float minimumExtent = 0;
    /// minimumExtent * (1 - skinWidth).
    float partialExtent = 0;
    /// minimumExtent squared: the movement per tick above which the guard acts.
    float sqrMinimumExtent = 0;
    /// The body's position at the end of the previous physics tick.
    eng::Vec3 previousPosition{0.0f};
    eng::Ref<eng::RigidBody> myBody;
    eng::Ref<eng::Collider> myCollider;

    static void reflect(eng::TypeBuilder<DontGoThroughThings>& t);
    void onStart() override;
    void onPhysicsTick() override;
};

}  // namespace game
