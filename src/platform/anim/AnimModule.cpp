#include "platform/anim/AnimModule.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/scene/AssetStore.h"

namespace eng {

namespace {
nlohmann::json readJson(const std::string& path, Engine& e) {
    auto text = e.assets().readText(path);
    if (!text) throw std::runtime_error(path + ": file not found");
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& ex) {
        throw std::runtime_error(path + ": malformed JSON: " + ex.what());
    }
}
}  // namespace

void registerAnimTypes(TypeRegistry& registry) { registry.add<Animator>("Animator"); }

Animation& installAnimation(Engine& engine) {
    engine.assets().addLoader<AnimationClip>([](const std::string& path, Engine& e) {
        return std::make_shared<AnimationClip>(AnimationClip::parse(readJson(path, e), path));
    });
    engine.assets().addLoader<AnimatorController>([](const std::string& path, Engine& e) {
        return std::make_shared<AnimatorController>(AnimatorController::parse(readJson(path, e), path, e));
    });
    if (auto* existing = engine.findSubsystem<Animation>()) return *existing;
    return engine.addSubsystem<Animation>();
}

}  // namespace eng
