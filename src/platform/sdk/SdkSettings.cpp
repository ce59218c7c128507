/*
 * Merges the text settings of loaded scenes into defaults that back up the settings store.
 */
#include "platform/sdk/SdkSettings.h"

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

namespace eng {

void SdkSettings::takeSceneSettings(const nlohmann::json& sceneSettings) {
    if (!sceneSettings.is_object()) return;
    auto it = sceneSettings.find("sdk");
    if (it == sceneSettings.end() || !it->is_object()) return;
    // Merges key by key: a later scene replaces the keys it names and leaves the others.
    for (auto& [k, v] : it->items())
        if (v.is_string()) defaults_[k] = v;
}

std::string SdkSettings::value(Engine& engine, std::string_view key) const {
    const std::string fallback = defaults_.value(std::string(key), std::string());
    if (auto* store = engine.findSubsystem<SettingsStore>()) return store->getString(key, fallback);
    return fallback;
}

}  // namespace eng
