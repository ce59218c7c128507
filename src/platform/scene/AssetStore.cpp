/*
 * Turns content paths into cached assets and object templates. Paths pass the folder check in
 * resolve, text comes through the replaceable reader_, and parseJson checks nesting before the
 * library parses. load and templateRoot look in a cache, then in the remembered failures, and only
 * then do the work and store its outcome. Building a template can come back into templateRoot for
 * the templates it refers to, so the set of paths in progress must be cleaned up on each way out.
 */
#include "platform/scene/AssetStore.h"

#include <sstream>
#include <stdexcept>

#include "platform/core/RegularFile.h"
#include "platform/scene/ContentError.h"
#include "platform/scene/SceneHost.h"
#include "platform/scene/SceneLoader.h"

namespace eng {

namespace {

std::string tooLarge() { return "larger than the limit of " + std::to_string(AssetStore::kMaxFileBytes >> 20) + " MB"; }

// Deeper nesting than the limit, found in one pass over the text before anything is built: the
// library would hold a level of its parser stack per bracket (50 MB of "[" took 3.9 GB). Its
// parse callback could stop earlier but makes arrays of objects quadratic.
bool nestsDeeperThan(const std::string& text, int limit) {
    // Brackets are counted without matching their kinds, since the parser reports unbalanced text.
    // With a limit of 64, the 65th open level ends the scan.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string
            // and brackets after it stay uncounted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

AssetStore::AssetStore(SceneHost& engine)
    : engine_(engine), reader_([](const std::string& full) { return readRegularFile(full, kMaxFileBytes); }) {}

AssetStore::~AssetStore() = default;

std::string AssetStore::resolve(const std::string& contentPath) const {
    if (contentPath.empty()) throw std::invalid_argument("empty content path");
    if (contentPath[0] == '/' || contentPath.find('\\') != std::string::npos)
        throw std::invalid_argument("content path '" + contentPath + "' must be relative to the content folder");
    std::istringstream parts(contentPath);
    // Compares whole parts: "a/../b" is refused, while "a/b..c" passes.
    for (std::string part; std::getline(parts, part, '/');)
        if (part == "..") throw std::invalid_argument("content path '" + contentPath + "' leaves the content folder");
    const std::string& dir = engine_.contentDir();
    return dir.empty() ? contentPath : dir + "/" + contentPath;
}

std::optional<std::string> AssetStore::readText(const std::string& contentPath) const {
    auto text = reader_(resolve(contentPath));
    // The default reader is given this limit already; one set through setFileReader may not keep
    // it.
    if (text && text->size() > kMaxFileBytes) throw std::runtime_error(tooLarge());
    return text;
}

void AssetStore::checkJsonDepth(const std::string& text) {
    if (nestsDeeperThan(text, kMaxJsonDepth))
        throw std::runtime_error("malformed JSON: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

nlohmann::json AssetStore::parseJson(const std::string& text) {
    checkJsonDepth(text);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The library's message without its "[json.exception.parse_error.101] " prefix.
        std::string what = e.what();
        const auto end = what.find("] ");
        throw std::runtime_error("malformed JSON: " + (end == std::string::npos ? what : what.substr(end + 2)));
    }
}

std::optional<nlohmann::json> AssetStore::readJson(const std::string& contentPath) const {
    auto text = readText(contentPath);
    if (!text) return std::nullopt;
    return parseJson(*text);
}

std::shared_ptr<void> AssetStore::load(std::type_index type, const std::string& path) {
    auto key = std::make_pair(type, path);
    // Comes before the loader lookup, so an asset registered with add is found even when its type
    // has no loader.
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    auto l = loaders_.find(type);
    if (l == loaders_.end()) throw std::runtime_error("no loader for assets like '" + path + "'");
    if (auto f = failedAssets_.find(key); f != failedAssets_.end()) throw f->second;
    // Stays outside the try, so a refused path is thrown as it is and not remembered as a failed
    // asset.
    const std::string full = resolve(path);  // rejects paths outside the content folder
    std::shared_ptr<void> asset;
    try {
        asset = l->second(path, engine_.sceneEngine());
        if (!asset) throw std::runtime_error("could not be loaded");
    } catch (const ContentError& e) {
        // A file this one refers to holds the mistake (a clip of a controller, say).
        const ContentError error = e.usedBy(path);
        // Kept under the path asked for, although the error names another file, so the next load
        // of this path fails without running the loader.
        failedAssets_.emplace(key, error);
        throw error;
    } catch (const std::exception& e) {
        // A file that is not there is the mistake of the reference to it, which its holder reports.
        if (!fileExists(full)) throw;
        std::string why = e.what();
        // ContentError puts the path in front again: "a.json: bad value" is cut to "bad value" so
        // that the file is not named twice.
        if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
        const ContentError error(path, why);
        failedAssets_.emplace(key, error);
        throw error;
    }
    cache_[key] = asset;
    return asset;
}

bool AssetStore::fileExists(const std::string& full) const {
    try {
        return reader_(full).has_value();
    } catch (const std::exception&) {
        return true;  // there, but not readable as content
    }
}

GameObject& AssetStore::templateRoot(const std::string& path) {
    if (auto it = templates_.find(path); it != templates_.end()) return *it->second.root;
    // The path is still being built further up the call stack, directly or through another
    // template (A uses B, B uses A). Without this check the calls would recurse without end.
    if (loadingTemplates_.count(path))
        throw SceneLoadError({SceneProblem{path, "", "", "", "template refers to itself", ""}});
    if (auto f = failedTemplates_.find(path); f != failedTemplates_.end()) throw SceneLoadError(f->second);
    loadingTemplates_.insert(path);
    BuiltObjects built;
    try {
        built = SceneLoader::buildFile(engine_, path, true);
    } catch (const SceneLoadError& e) {
        // A path left in the set would make later calls report a self-reference instead of the
        // remembered problems.
        loadingTemplates_.erase(path);
        failedTemplates_[path] = e.problems();
        throw;
    } catch (...) {
        // Other exceptions are not remembered, so the next call builds again.
        loadingTemplates_.erase(path);
        throw;
    }
    loadingTemplates_.erase(path);
    Template t;
    // The first object without a parent becomes the root; an empty list leaves root null.
    for (auto& o : built.objects)
        if (!o->transform().parent()) {
            t.root = o.get();
            break;
        }
    if (!t.root) {
        failedTemplates_[path] = {SceneProblem{path, "", "", "", "template has no root object", ""}};
        throw SceneLoadError(failedTemplates_[path]);
    }
    // Moves the shared pointers, not the objects, so root still points at a living object.
    t.objects = std::move(built.objects);
    auto& stored = templates_[path] = std::move(t);
    return *stored.root;
}

}  // namespace eng
