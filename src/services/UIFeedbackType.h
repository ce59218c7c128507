#pragma once
// The kinds of feedback a caller can ask the device for.
#include <cstdint>

namespace game {

/// A feedback kind; only the impact kinds vibrate.
enum class UIFeedbackType : int32_t {
    Selection = 0,
    ImpactLight = 1,
    ImpactMedium = 2,
    ImpactHeavy = 3,
    Success = 4,
    Warning = 5,
    Error = 6,
};

}  // namespace game
