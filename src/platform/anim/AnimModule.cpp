/*
 * Connects animation to the engine: asset loaders turn JSON documents into shared clips and
 * controllers, and the subsystem updates the animators. Both loaders read through one helper, so
 * their read errors name the asset's path.
 */
#include "platform/anim/AnimModule.h"

#include <optional>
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
    std::optional<nlohmann::json> doc;
    try {
        doc = e.assets().readJson(path);
    } catch (const std::exception& ex) {
        throw std::runtime_error(path + ": " + ex.what());
    }
    // An empty result means a missing file, while a failed read arrives as an exception above;
    // callers get a runtime_error for both.
    if (!doc) throw std::runtime_error(path + ": file not found");
    return std::move(*doc);
}
}  // namespace

void registerAnimTypes(TypeRegistry& registry) { registry.add<Animator>("Animator"); }

// Call this before animators are created: Animator::onCreate registers itself only if the
// subsystem already exists.
Animation& installAnimation(Engine& engine) {
    engine.assets().addLoader<AnimationClip>([](const std::string& path, Engine& e) {
        return std::make_shared<AnimationClip>(AnimationClip::parse(readJson(path, e), path));
    });
    engine.assets().addLoader<AnimatorController>([](const std::string& path, Engine& e) {
        return std::make_shared<AnimatorController>(AnimatorController::parse(readJson(path, e), path, e));
    });
    // A repeated call returns the existing subsystem, which keeps its list of animators.
    if (auto* existing = engine.findSubsystem<Animation>()) return *existing;
    return engine.addSubsystem<Animation>();
}

}  // namespace eng
