#pragma once
// Logs from which side an object tagged "RC" touched this one: "RIGHT", "LEFT", "FRONT" or "BACK".
#include <optional>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/Contact.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class hitter : public eng::Component {
public:
    static void reflect(eng::TypeBuilder<hitter>&) {}

    /// The log line for a toucher at unit offset n, or nothing (beside, straight on x = 0).
    static std::optional<std::string_view> sideOf(const eng::Vec3& n);

    void onContactBegin(const eng::Contact& contact) override;
};

}  // namespace game
