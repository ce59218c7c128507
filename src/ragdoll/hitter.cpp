/*
 * Turns the offset to a touching object into one of four words and logs it.
 */
#include "ragdoll/hitter.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"

namespace game {

// The z part wins unless it is nearly zero: (0.9, 0, 0.44) gives FRONT, and x decides only while z
// is within 0.05 of 0.
std::optional<std::string_view> hitter::sideOf(const eng::Vec3& n) {
    if (std::abs(n.z) < 0.05f) {
        if (n.x > 0) return "RIGHT";
        if (n.x < 0) return "LEFT";
        return std::nullopt;
    }
    return n.z > 0 ? "FRONT" : "BACK";
}

void hitter::onContactBegin(const eng::Contact& contact) {
    eng::GameObject& other = contact.gameObject.get();
    if (!other.compareTag("RC")) return;
    eng::Vec3 n = eng::math::normalized(other.transform().position() - transform().position());
    if (auto line = sideOf(n)) engine().log().info(std::string(*line));
}

}  // namespace game
