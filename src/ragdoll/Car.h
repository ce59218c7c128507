#pragma once
// The impact behaviour of a traffic car: a contact with a runner's body part tagged "Player"
// throws that runner forward along the car's own direction, fully when the runner stood in front
// (on world z) and half otherwise. While a hit is handled the car's box collider is off and its
// vertical position frozen, for 0.1 s.
#include <cmath>

#include "platform/core/Component.h"
#include "platform/physics/Contact.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/time/Sequence.h"

namespace game {

class Car : public eng::Component {
public:
    /// Strength of the upward throw.
    float Force = 0.0f;
    /// A hit is being handled; further contacts are ignored until OnBoxCollider clears it.
    bool isTouch = false;

    static void reflect(eng::TypeBuilder<Car>& t) { t.field("Force", &Car::Force).field("isTouch", &Car::isTouch); }

    /// Whether a runner at this offset from the car (unit vector) stands in front of it.
    static bool isFront(const eng::Vec3& n) { return !(std::abs(n.z) < 0.05f) && n.z > 0; }

    void onContactBegin(const eng::Contact& contact) override;

private:
    eng::Sequence OnBoxCollider();
};

}  // namespace game
