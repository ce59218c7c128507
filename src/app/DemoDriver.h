#pragma once
// The demo scene's one piece of logic: the joystick walks a figure around the square (it strolls
// in a circle on its own while the stick is let go, so unattended runs show motion too), and a
// progress bar fills over a few seconds, starting again once full.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

namespace app {

class DemoDriver : public eng::Component {
public:
    eng::Ref<eng::Joystick> joystick;
    /// The figure the joystick moves.
    eng::Ref<eng::Transform> mover;
    /// Units per second at full stick.
    float speed = 4;
    /// The figure stays within this distance of the start on x and z.
    float range = 3.5f;
    eng::Ref<eng::Image> progress;
    /// Seconds for the bar to fill.
    float fillTime = 6;
    /// Shows the bar's fill in per cent; optional.
    eng::Ref<eng::Text> percentLabel;

    void onStart() override;
    void onFrameTick() override;

    static void reflect(eng::TypeBuilder<DemoDriver>& t) {
        t.field("joystick", &DemoDriver::joystick)
            .field("mover", &DemoDriver::mover)
            .field("speed", &DemoDriver::speed)
            .field("range", &DemoDriver::range)
            .field("progress", &DemoDriver::progress)
            .field("fillTime", &DemoDriver::fillTime)
            .field("percentLabel", &DemoDriver::percentLabel);
    }

private:
    eng::Vec3 home_{0.0f};
    float stroll_ = 0;
};

/// Registers the program's own component classes (the demo scene's driver).
void registerAppTypes(eng::TypeRegistry& registry);

}  // namespace app
