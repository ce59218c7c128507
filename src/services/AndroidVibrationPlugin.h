#pragma once
// The static bridge to the Java vibration plug-in. The Java handles are made on first use and
// kept for the run; a failed look-up leaves its handle empty, which makes the later steps no-ops.
#include <cstdint>

#include "platform/java/JavaClass.h"
#include "platform/java/JavaObject.h"

namespace game {

class AndroidVibrationPlugin {
public:
    /// Fully qualified name of the Java plug-in class.
    static constexpr const char* pluginName = "org.racegame.haptics.VibrationPlugin";
    /// The plug-in class; made on first use, then kept.
    static eng::JavaClass _pluginClass;
    /// The plug-in object; made on first use, then kept.
    static eng::JavaObject _pluginObject;
    /// The current activity; fetched on first use, then kept.
    static eng::JavaObject _activityContext;

    /// The plug-in class, looked up on first read (logging "Plugin class created").
    static const eng::JavaClass& PluginClass();
    /// The activity that the player class publishes as "currentActivity", fetched on first read.
    static const eng::JavaObject& ActivityContext();
    /// The plug-in object: on first read "getInstance", then "SetContext" with the activity.
    static const eng::JavaObject& PluginObject();
    /// Calls the plug-in's "Vibrate"(time, amplitude); any result is ignored.
    static void Vibrate(int32_t time, int32_t amplitude);
};

}  // namespace game
