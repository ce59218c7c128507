/*
 * Turns a request for a scene into a running one. loadScene and reload only leave the request in
 * pending_, and applyPendingLoad later hands it to loadNow or loadNowIndex, which can also be
 * called directly. Those look the scene up in build_ and end in loadEntry, which copies the
 * prototype kept for the path and replaces the running scene only once that copy exists. Loading
 * by name or index needs the build list to be set first; a path ending in .json does not.
 */
#include "platform/scene/SceneManager.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/SceneHost.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/ScenePrototype.h"

namespace eng {

SceneManager::SceneManager(SceneHost& engine) : engine_(engine) {}
SceneManager::~SceneManager() = default;

void SceneManager::loadBuildList(const std::string& contentPath) {
    std::optional<nlohmann::json> doc;
    try {
        doc = engine_.assets().readJson(contentPath);
    } catch (const std::exception& e) {
        throw std::runtime_error(contentPath + ": " + e.what());
    }
    if (!doc) throw std::runtime_error(contentPath + ": file not found");
    if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array())
        throw std::runtime_error(contentPath + ": expected {\"scenes\": [{\"name\": ..., \"path\": ...}]}");
    // Entries gather in a local list, so a throw at any of them leaves build_ and buildListName_
    // as they were.
    std::vector<BuildEntry> list;
    for (const auto& s : (*doc)["scenes"]) {
        if (!s.is_object() || !s.contains("name") || !s.contains("path") || !s["name"].is_string() ||
            !s["path"].is_string())
            throw std::runtime_error(contentPath + ": every scene needs a string \"name\" and \"path\"");
        BuildEntry entry{s["name"].get<std::string>(), s["path"].get<std::string>()};
        // The result of resolve is dropped: the call is made so that a path it rejects fails the
        // list here, with the scene's name, and not at a later load.
        try {
            engine_.assets().resolve(entry.path);
        } catch (const std::exception& e) {
            throw std::runtime_error(contentPath + ": scene '" + entry.name + "': " + e.what());
        }
        list.push_back(std::move(entry));
    }
    build_ = std::move(list);
    buildListName_ = contentPath;
}

// When two entries share a name, the first one wins.
std::optional<int> SceneManager::indexOf(std::string_view name) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i].name == name) return static_cast<int>(i);
    return std::nullopt;
}

// There is one slot for both overloads, so a later request replaces an earlier one that has not
// run yet.
void SceneManager::loadScene(std::string_view nameOrPath) { pending_ = std::string(nameOrPath); }
void SceneManager::loadScene(int buildIndex) { pending_ = buildIndex; }
void SceneManager::reload() {
    // A scene loaded from outside the list has index -1 and is reloaded by its path. Before the
    // first successful load neither case holds, and pending_ keeps what it had.
    if (currentIndex_ >= 0) pending_ = currentIndex_;
    else if (!currentPath_.empty()) pending_ = currentPath_;
}

bool SceneManager::loadNow(std::string_view nameOrPath) {
    if (auto i = indexOf(nameOrPath)) return loadNowIndex(*i);
    std::string s(nameOrPath);
    // A path of a listed scene is that scene: it keeps its build index (reloads go by index).
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i].path == s) return loadNowIndex(static_cast<int>(i));
    // The size test turns away a bare ".json", which is exactly 5 characters. The path doubles as
    // the scene's name here.
    if (s.size() > 5 && s.ends_with(".json")) return loadEntry(-1, s, s);
    lastErrors_ = {buildListName_ + ": no scene named '" + s + "'"};
    engine_.log().error(lastErrors_.front());
    return false;
}

bool SceneManager::loadNowIndex(int index) {
    if (index < 0 || index >= static_cast<int>(build_.size())) {
        lastErrors_ = {"no scene with build index " + std::to_string(index)};
        engine_.log().error(lastErrors_.front());
        return false;
    }
    return loadEntry(index, build_[static_cast<size_t>(index)].name, build_[static_cast<size_t>(index)].path);
}

bool SceneManager::loadEntry(int index, const std::string& name, const std::string& path) {
    BuiltObjects built;
    engine_.assets().forgetFailures();
    try {
        built = prototype(path).copy();
    } catch (const SceneLoadError& e) {
        lastErrors_.clear();
        for (const auto& p : e.problems()) {
            std::string line = p.text();
            // A listed scene whose file cannot be read points back at the list that names it.
            if (index >= 0 && p.file == path && p.object.empty() && p.component.empty() && p.field.empty())
                line += " (scene '" + name + "' of " + buildListName_ + ")";
            lastErrors_.push_back(line);
            engine_.log().error(line);
        }
        return false;
    }
    // The index, name and path change before the subsystems are called, so onSceneLoaded already
    // sees the new scene in them. The subsystems get the settings before the new objects join the
    // scene.
    engine_.clearScene();
    currentIndex_ = index;
    currentName_ = name;
    currentPath_ = path;
    ++loadCount_;
    for (const auto& s : engine_.subsystems()) s->onSceneLoaded(engine_.sceneEngine(), built.settings);
    engine_.addToScene(built.objects);
    return true;
}

// The reference stays valid until dropPrototypes, and until then changes to the file on disk go
// unnoticed.
const ScenePrototype& SceneManager::prototype(const std::string& path) {
    if (auto it = prototypes_.find(path); it != prototypes_.end()) return *it->second;
    // A file that does not build is not kept: the next load reads it again and reports again.
    auto built = std::make_unique<ScenePrototype>(engine_, path);
    return *(prototypes_[path] = std::move(built));
}

void SceneManager::dropPrototypes() { prototypes_.clear(); }

void SceneManager::applyPendingLoad() {
    // The slot is emptied before the load runs, so a request made during the load survives for the
    // next call.
    auto p = std::exchange(pending_, std::monostate{});
    bool loaded = true;
    if (auto* name = std::get_if<std::string>(&p)) loaded = loadNow(*name);
    else if (auto* index = std::get_if<int>(&p)) loaded = loadNowIndex(*index);
    if (!loaded) ++failedLoads_;
}

}  // namespace eng
