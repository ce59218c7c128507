#include "services/AndroidVibrationPlugin.h"

#include "platform/java/JavaRuntime.h"
#include "platform/java/JavaValue.h"

namespace game {

eng::JavaClass AndroidVibrationPlugin::_pluginClass;
eng::JavaObject AndroidVibrationPlugin::_pluginObject;
eng::JavaObject AndroidVibrationPlugin::_activityContext;

const eng::JavaClass& AndroidVibrationPlugin::PluginClass() {
    if (!_pluginClass) {
        _pluginClass = eng::JavaClass(pluginName);
        // A missing class was reported once by the bridge; only a real class counts as created.
        if (_pluginClass) eng::JavaRuntime::instance().write(eng::LogLevel::Info, "Plugin class created");
    }
    return _pluginClass;
}

const eng::JavaObject& AndroidVibrationPlugin::ActivityContext() {
    if (!_activityContext)
        _activityContext = eng::JavaClass(eng::JavaRuntime::kPlayerClass).getStaticObject("currentActivity");
    return _activityContext;
}

const eng::JavaObject& AndroidVibrationPlugin::PluginObject() {
    if (!_pluginObject) {
        // A failed step ends the creation here, and the next vibration tries again.
        const eng::JavaClass& cls = PluginClass();
        if (!cls) return _pluginObject;
        _pluginObject = cls.callStaticObject("getInstance");
        if (!_pluginObject) return _pluginObject;
        _pluginObject.call("SetContext", {ActivityContext()});
    }
    return _pluginObject;
}

void AndroidVibrationPlugin::Vibrate(int32_t time, int32_t amplitude) {
    PluginObject().call("Vibrate", {time, amplitude});
}

}  // namespace game
