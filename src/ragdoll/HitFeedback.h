#pragma once
// What a hit of the player's runner (or the finale runner) shows on screen beyond the zoom: a
// short kick of the view. A camera-side component provides it (engine().provide<HitFeedback>);
// the impact response finds it with engine().findProvided<HitFeedback>() and goes without it in a
// scene that has none.
#include <string_view>

namespace game {

class HitFeedback {
public:
    static constexpr std::string_view kProvidedName = "the hit's screen kick";

    /// A car has just struck the runner.
    virtual void runnerStruck() = 0;

protected:
    ~HitFeedback() = default;
};

}  // namespace game
