#pragma once
// Loads content by path, once: templates (object hierarchies that are copied, never run) and
// assets of any type whose loader a subsystem registered (materials, clips, meshes, fonts).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/scene/ContentError.h"
#include "platform/scene/SceneLoader.h"

namespace eng {

class Engine;
class SceneHost;
class GameObject;

class AssetStore {
public:
    /// Makes an asset from its content path; throws std::runtime_error with the reason.
    using Loader = std::function<std::shared_ptr<void>(const std::string& contentPath, Engine&)>;
    using FileReader = std::function<std::optional<std::string>(const std::string& fullPath)>;

    explicit AssetStore(SceneHost& engine);
    ~AssetStore();
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    template <class T>
    void addLoader(std::function<std::shared_ptr<T>(const std::string&, Engine&)> f) {
        loaders_[typeid(T)] = [f](const std::string& p, Engine& e) { return std::static_pointer_cast<void>(f(p, e)); };
    }
    /// Registers an asset made in code under a path (built-ins, tests).
    template <class T>
    void add(const std::string& path, std::shared_ptr<T> asset) {
        cache_[{std::type_index(typeid(T)), path}] = std::static_pointer_cast<void>(std::move(asset));
    }
    /// Loads (or finds) an asset. Throws ContentError naming the file that holds the mistake when
    /// the asset's file (or one it refers to) is bad, std::runtime_error when the file is not there;
    /// an asset that failed fails again without being read until forgetFailures.
    std::shared_ptr<void> load(std::type_index type, const std::string& path);
    template <class T>
    Asset<T> load(const std::string& path) {
        return Asset<T>(std::static_pointer_cast<T>(load(typeid(T), path)), path);
    }

    /// The root of the template at path, loading it on first use; throws SceneLoadError. A template
    /// that failed fails again without being read until forgetFailures.
    GameObject& templateRoot(const std::string& path);
    /// A new scene load reads failed templates and assets again.
    void forgetFailures() {
        failedTemplates_.clear();
        failedAssets_.clear();
    }

    /// Full file path of a content path; throws std::invalid_argument for paths that leave the content folder.
    std::string resolve(const std::string& contentPath) const;
    /// Largest content file read; a larger one is refused before it is read.
    static constexpr size_t kMaxFileBytes = size_t{64} << 20;
    /// Deepest nesting of lists and objects in a content JSON file.
    static constexpr int kMaxJsonDepth = 64;

    /// Text of a content file, or nothing when there is no such file; throws std::runtime_error for a
    /// file that is not a regular file, is larger than kMaxFileBytes or cannot be read.
    std::optional<std::string> readText(const std::string& contentPath) const;
    /// Parses content JSON; every error of the JSON library becomes std::runtime_error with a message
    /// that starts "malformed JSON: ", and nesting deeper than kMaxJsonDepth is refused.
    static nlohmann::json parseJson(const std::string& text);
    /// Throws parseJson's error for text nested deeper than kMaxJsonDepth.
    static void checkJsonDepth(const std::string& text);
    /// readText, then parseJson; nothing when there is no such file.
    std::optional<nlohmann::json> readJson(const std::string& contentPath) const;
    /// Replaces how files are read (Android reads from the package through SDL).
    void setFileReader(FileReader reader) { reader_ = std::move(reader); }

private:
    struct Template {
        std::vector<std::shared_ptr<GameObject>> objects;
        GameObject* root = nullptr;
    };
    /// Whether the reader finds a file at this full path (a file it refuses to read is there).
    bool fileExists(const std::string& full) const;

    SceneHost& engine_;
    std::unordered_map<std::type_index, Loader> loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
    std::map<std::string, Template> templates_;
    std::set<std::string> loadingTemplates_;
    std::map<std::string, std::vector<SceneProblem>> failedTemplates_;
    std::map<std::pair<std::type_index, std::string>, ContentError> failedAssets_;
    FileReader reader_;
};

}  // namespace eng
