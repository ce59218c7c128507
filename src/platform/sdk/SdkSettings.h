#pragma once
// Where the SDK layers take their identifiers and keys from: the settings store when it holds
// the key, else the "sdk" object of a scene's settings (the content's default).
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

class Engine;

class SdkSettings {
public:
    /// Keeps the "sdk" object of a scene's settings, when the scene has one.
    void takeSceneSettings(const nlohmann::json& sceneSettings);
    /// The value for key: the settings store's text under key, else the scene default, else "".
    std::string value(Engine& engine, std::string_view key) const;

private:
    nlohmann::json defaults_ = nlohmann::json::object();
};

}  // namespace eng
