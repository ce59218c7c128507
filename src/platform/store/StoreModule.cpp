/*
 * Creates the settings store from the engine's configured data folder and log.
 */
#include "platform/store/StoreModule.h"

#include "platform/core/Engine.h"

namespace eng {

SettingsStore& installSettingsStore(Engine& engine) {
    return engine.addSubsystem<SettingsStore>(engine.config().dataDir, engine.log());
}

}  // namespace eng
