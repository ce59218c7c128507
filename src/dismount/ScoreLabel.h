#pragma once
// Shows a dismount controller's collected score on the text label of its own object.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class StairDismount;

class ScoreLabel : public eng::Component {
public:
    /// The controller whose score is shown.
    eng::Ref<StairDismount> dismount;
    /// Text put before the number.
    std::string prefix = "Score ";

    void onFrameTick() override;

    static void reflect(eng::TypeBuilder<ScoreLabel>& t);
};

}  // namespace game
