#pragma once
// Builds objects from scene and template files. Every problem is collected with file, object,
// component and field; a file with problems builds nothing.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class SceneHost;
class GameObject;
class Component;
class LoadContext;
class TypeInfo;
class JsonNode;

struct SceneProblem {
    std::string file;
    std::string object;
    std::string component;
    std::string field;
    std::string message;
    /// Where the file with the mistake is used, when it is another file's (a template, a material).
    std::string usedBy;
    /// "file: object 'o' component 'C' field 'f'"
    std::string place() const;
    /// "file: object 'o' component 'C' field 'f': message (used by ...)"
    std::string text() const;
};

class SceneLoadError : public std::runtime_error {
public:
    explicit SceneLoadError(std::vector<SceneProblem> problems);
    const std::vector<SceneProblem>& problems() const { return problems_; }

private:
    std::vector<SceneProblem> problems_;
};

/// Objects built from one file, in file order, not yet part of the scene.
struct BuiltObjects {
    std::vector<std::shared_ptr<GameObject>> objects;
    nlohmann::json settings;
};

class SceneLoader {
public:
    /// Reads and builds a content file; throws SceneLoadError listing every problem.
    static BuiltObjects buildFile(SceneHost& engine, const std::string& contentPath, bool asTemplate);
    /// Reads and builds a scene file, its settings checked, as objects that never run (templates):
    /// what ScenePrototype copies. Throws SceneLoadError as buildFile does.
    static BuiltObjects buildPrototype(SceneHost& engine, const std::string& contentPath);
    /// Builds from parsed JSON; `file` names the source in messages.
    static BuiltObjects buildJson(SceneHost& engine, const nlohmann::json& doc, const std::string& file,
                                  bool asTemplate);

private:
    /// One file's build: its objects by id, in file order, and the problems found so far.
    struct Build;
    /// An object entry's keys, read in one pass.
    struct ObjectEntry;
    static void checkSettings(Build& b, const nlohmann::json& settings);
    static BuiltObjects build(SceneHost& engine, const JsonNode& doc, const std::string& file, bool asTemplate);
    static void readObject(Build& b, const JsonNode& j, size_t index);
    static void readProperties(Build& b, GameObject& o, const ObjectEntry& entry, const std::string& id);
    static void addComponents(Build& b, GameObject& o, const JsonNode& comps, const std::string& id);
    static void setParents(Build& b);
    static void readFields(Build& b);
    static void readComponentFields(Build& b, Component& c, const TypeInfo& info, const JsonNode& cj,
                                    const std::string& id, LoadContext& ctx);
};

}  // namespace eng
