#include "platform/scene/AssetStore.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace eng {

AssetStore::AssetStore(Engine& engine) : engine_(engine) {
    reader_ = [](const std::string& full) -> std::optional<std::string> {
        std::ifstream in(full, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
}

AssetStore::~AssetStore() = default;

std::string AssetStore::resolve(const std::string& contentPath) const {
    if (contentPath.empty()) throw std::invalid_argument("empty content path");
    if (contentPath[0] == '/' || contentPath.find('\\') != std::string::npos)
        throw std::invalid_argument("content path '" + contentPath + "' must be relative to the content folder");
    std::istringstream parts(contentPath);
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..") throw std::invalid_argument("content path '" + contentPath + "' leaves the content folder");
    const std::string& dir = engine_.config().contentDir;
    return dir.empty() ? contentPath : dir + "/" + contentPath;
}

std::optional<std::string> AssetStore::readText(const std::string& contentPath) const {
    return reader_(resolve(contentPath));
}

std::shared_ptr<void> AssetStore::load(std::type_index type, const std::string& path) {
    auto key = std::make_pair(type, path);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto l = loaders_.find(type);
    if (l == loaders_.end()) throw std::runtime_error("no loader for assets like '" + path + "'");
    resolve(path);  // rejects paths outside the content folder
    auto asset = l->second(path, engine_);
    if (!asset) throw std::runtime_error("asset '" + path + "' could not be loaded");
    cache_[key] = asset;
    return asset;
}

GameObject& AssetStore::templateRoot(const std::string& path) {
    if (auto it = templates_.find(path); it != templates_.end()) return *it->second.root;
    if (loadingTemplates_.count(path))
        throw SceneLoadError({SceneProblem{path, "", "", "", "template refers to itself"}});
    loadingTemplates_.insert(path);
    BuiltObjects built;
    try {
        built = SceneLoader::buildFile(engine_, path, true);
    } catch (...) {
        loadingTemplates_.erase(path);
        throw;
    }
    loadingTemplates_.erase(path);
    Template t;
    for (auto& o : built.objects)
        if (!o->transform().parent()) {
            t.root = o.get();
            break;
        }
    if (!t.root) throw SceneLoadError({SceneProblem{path, "", "", "", "template has no root object"}});
    t.objects = std::move(built.objects);
    auto& stored = templates_[path] = std::move(t);
    return *stored.root;
}

}  // namespace eng
