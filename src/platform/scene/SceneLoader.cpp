#include "platform/scene/SceneLoader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/ContentError.h"
#include "platform/scene/SceneDocument.h"
#include "platform/scene/SceneHost.h"

namespace eng {

std::string SceneProblem::place() const {
    std::string where;
    if (!object.empty()) where += " object '" + object + "'";
    if (!component.empty()) where += " component '" + component + "'";
    if (!field.empty()) where += " field '" + field + "'";
    return where.empty() ? file : file + ":" + where;
}

std::string SceneProblem::text() const {
    return place() + ": " + message + (usedBy.empty() ? "" : " (used by " + usedBy + ")");
}

static std::string joinProblems(const std::vector<SceneProblem>& p) {
    std::string s;
    for (const auto& x : p) s += (s.empty() ? "" : "\n") + x.text();
    return s;
}

// The base class is initialised before the member, so the text is joined before the list is moved
// away.
SceneLoadError::SceneLoadError(std::vector<SceneProblem> problems)
    : std::runtime_error(joinProblems(problems)), problems_(std::move(problems)) {}

namespace {

// Resolves a file's references. A file it refers to that holds a mistake of its own (a broken
// template, a material with a bad texture) is reported under that file's name, with where this file
// uses it, once per file; the field that refers to it fails without another line.
class FileContext : public LoadContext {
public:
    /// `reading` is the field being read, which is where another file's mistakes are used.
    FileContext(SceneHost& e, std::unordered_map<std::string, GameObject*>& ids, std::vector<SceneProblem>& problems,
                const SceneProblem& reading)
        : engine_(e), ids_(ids), problems_(problems), reading_(reading) {}
    Engine& engine() override { return engine_.sceneEngine(); }
    GameObject* object(const std::string& id) override {
        auto it = ids_.find(id);
        return it == ids_.end() ? nullptr : it->second;
    }
    GameObject* templateRoot(const std::string& path) override {
        try {
            return &engine_.assets().templateRoot(path);
        } catch (const SceneLoadError& e) {
            const SceneProblem* first = e.problems().empty() ? nullptr : &e.problems().front();
            if (first && first->file == path && first->object.empty() && first->message == "file not found")
                throw FieldError("missing template '" + path + "'");
            elsewhere(e.problems());
            throw ReportedFieldError("template '" + path + "'");
        } catch (const std::exception& e) {
            throw FieldError("missing template '" + path + "': " + e.what());
        }
    }
    std::shared_ptr<void> asset(std::type_index type, const std::string& path) override {
        try {
            return engine_.assets().load(type, path);
        } catch (const ContentError& e) {
            elsewhere({SceneProblem{e.file(), "", "", "", e.message(),
                                    e.via().empty() ? "" : e.via() + ", used by " + reading_.place()}});
            throw ReportedFieldError(e.what());
        } catch (const std::exception& e) {
            throw FieldError(e.what());
        }
    }

private:
    void elsewhere(const std::vector<SceneProblem>& found) {
        for (SceneProblem p : found) {
            if (p.usedBy.empty()) p.usedBy = reading_.place();
            if (reported_.insert(p.place() + ": " + p.message).second) problems_.push_back(std::move(p));
        }
    }

    SceneHost& engine_;
    std::unordered_map<std::string, GameObject*>& ids_;
    std::vector<SceneProblem>& problems_;
    const SceneProblem& reading_;
    std::set<std::string> reported_;
};

// The keys of an object entry, and each one's value found in one pass over the entry (a key given
// twice counts as its last, as everywhere in our JSON).
enum ObjectKey {
    kId,
    kName,
    kTag,
    kLayer,
    kActive,
    kParent,
    kPosition,
    kRotation,
    kScale,
    kComponents,
    kKeepAlive,
    kKeys
};
constexpr std::array<std::string_view, kKeys> kObjectKeys = {
    "id", "name", "tag", "layer", "active", "parent", "position", "rotation", "scale", "components", "keepAlive"};

// The common case of a property read without nlohmann::json: what the readers take and give.
bool readVec3Directly(const JsonNode& v, Vec3& out) {
    if (!v.is_array()) return false;
    int n = 0;
    bool ok = true;
    v.eachElement([&](const JsonNode& x) {
        double d = 0;
        if (n < 3 && x.number(d)) {
            out[n] = static_cast<float>(d);
            ok = ok && std::isfinite(out[n]);
        } else {
            ok = false;
        }
        ++n;
    });
    return ok && n == 3;
}

/// A component entry the loader can look up: an object with a string "type".
bool namesType(const JsonNode& cj) { return cj.is_object() && cj["type"].is_string(); }

}  // namespace

struct SceneLoader::ObjectEntry {
    std::array<JsonNode, kKeys> at;
    bool unknownKey = false;

    explicit ObjectEntry(const JsonNode& j) {
        j.eachMember([&](std::string_view key, JsonNode value) {
            const auto k = std::find(kObjectKeys.begin(), kObjectKeys.end(), key);
            if (k == kObjectKeys.end()) unknownKey = true;
            else at[static_cast<size_t>(k - kObjectKeys.begin())] = value;
        });
    }
};

BuiltObjects SceneLoader::buildFile(SceneHost& engine, const std::string& path, bool asTemplate) {
    std::optional<SceneDocument> doc;
    try {
        if (const auto text = engine.assets().readText(path)) doc.emplace(*text);
    } catch (const std::exception& e) {
        throw SceneLoadError({SceneProblem{path, "", "", "", e.what(), ""}});
    }
    if (!doc) throw SceneLoadError({SceneProblem{path, "", "", "", "file not found", ""}});
    return build(engine, doc->root(), path, asTemplate);
}

BuiltObjects SceneLoader::buildPrototype(SceneHost& engine, const std::string& path) {
    BuiltObjects built = buildFile(engine, path, false);
    for (auto& o : built.objects) o->template_ = true;
    return built;
}

struct SceneLoader::Build {
    SceneHost& engine;
    const std::string& file;
    bool asTemplate;
    std::vector<SceneProblem> problems;
    /// A field failed for a cause already among the problems.
    bool failedQuietly = false;
    /// The field being read (its message unused).
    SceneProblem reading;
    std::unordered_map<std::string, GameObject*> ids;
    std::vector<std::pair<JsonNode, std::shared_ptr<GameObject>>> made;

    void problem(std::string object, std::string component, std::string field, std::string msg) {
        problems.push_back({file, std::move(object), std::move(component), std::move(field), std::move(msg), ""});
    }
};

BuiltObjects SceneLoader::buildJson(SceneHost& engine, const nlohmann::json& doc, const std::string& file,
                                    bool asTemplate) {
    const SceneDocument parsed(doc);
    return build(engine, parsed.root(), file, asTemplate);
}

BuiltObjects SceneLoader::build(SceneHost& engine, const JsonNode& doc, const std::string& file, bool asTemplate) {
    Build b{engine, file, asTemplate, {}, false, {file, "", "", "", "", ""}, {}, {}};
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        b.problem("", "", "", "expected an object with a list \"objects\"");
        throw SceneLoadError(b.problems);
    }
    BuiltObjects out;
    if (doc.contains("settings")) out.settings = doc["settings"].toJson();
    try {
        // A scene's settings are checked with its objects, so a bad one fails the load before anything runs.
        if (!asTemplate) checkSettings(b, out.settings);
        const auto list = doc["objects"].elements();
        b.made.reserve(list.size());
        for (size_t i = 0; i < list.size(); ++i) readObject(b, list[i], i);
        setParents(b);
        readFields(b);
    } catch (const nlohmann::json::exception& e) {
        // Every access above checks first; this keeps a missed case a load error, never a crash.
        b.problem("", "", "", std::string("unexpected JSON: ") + e.what());
    }
    if (!b.problems.empty() || b.failedQuietly) {
        // All or nothing: the components of a file with problems never run.
        for (auto& [j, o] : b.made)
            for (auto& c : o->components_) c->destroyed_ = true;
        throw SceneLoadError(b.problems);
    }
    for (auto& [j, o] : b.made) out.objects.push_back(o);
    return out;
}

void SceneLoader::checkSettings(Build& b, const nlohmann::json& settings) {
    if (!settings.is_null() && !settings.is_object()) {
        b.problem("", "", "settings", "wrong type: expected an object, got " + jsonKind(settings));
        return;
    }
    std::vector<SettingProblem> found;
    // A null value is passed on too, so subsystems are also asked about a file without settings.
    for (const auto& s : b.engine.subsystems()) s->checkSceneSettings(settings, found);
    // Subsystems of one kind (the SDK layers) read the same settings; each problem is said once.
    std::set<std::pair<std::string, std::string>> said;
    for (auto& p : found)
        if (said.emplace(p.setting, p.message).second) b.problem("", "", "settings." + p.setting, p.message);
}

// First pass: the object, its plain properties and its components, still empty.
void SceneLoader::readObject(Build& b, const JsonNode& j, size_t index) {
    const std::string label = "#" + std::to_string(index);
    if (!j.is_object()) {
        b.problem(label, "", "", "an object entry must be a JSON object");
        return;
    }
    const ObjectEntry entry(j);
    const JsonNode idNode = entry.at[kId];
    if (!idNode.is_string() || idNode.string().empty()) {
        b.problem(label, "", "", "missing string \"id\"");
        return;
    }
    const std::string id(idNode.string());
    if (b.ids.count(id)) {
        b.problem(id, "", "", "duplicate id '" + id + "'");
        return;
    }
    if (entry.unknownKey)
        for (const auto& [key, value] : j.members())
            if (std::find(kObjectKeys.begin(), kObjectKeys.end(), key) == kObjectKeys.end())
                b.problem(id, "", std::string(key), "unknown key");
    // A name of the wrong type is reported with the other properties; the object goes on by its id.
    const JsonNode name = entry.at[kName];
    auto o = b.engine.makeObject(name.is_string() ? std::string(name.string()) : id);
    o->template_ = b.asTemplate;
    readProperties(b, *o, entry, id);
    if (entry.at[kComponents].present()) addComponents(b, *o, entry.at[kComponents], id);
    b.ids[id] = o.get();
    b.made.emplace_back(j, o);
}

void SceneLoader::readProperties(Build& b, GameObject& o, const ObjectEntry& entry, const std::string& id) {
    using Json = nlohmann::json;
    // `direct` reads the usual value and says whether it did; anything else goes through `read`,
    // which gives the problem.
    auto check = [&](ObjectKey key, auto&& direct, auto&& read) {
        const JsonNode v = entry.at[key];
        if (!v.present() || direct(v)) return;
        try {
            read(v.toJson());
        } catch (const std::exception& e) {
            b.problem(id, "", std::string(kObjectKeys[key]), e.what());
        }
    };
    auto flag = [&](bool& field) {
        return [&field](const JsonNode& v) { return v.is_boolean() && (field = v.boolean(), true); };
    };
    auto vec3 = [&](auto&& set) {
        return [set](const JsonNode& v) {
            Vec3 x{0.0f};
            return readVec3Directly(v, x) && (set(x), true);
        };
    };
    check(
        kName, [](const JsonNode& v) { return v.is_string(); }, [](const Json& v) { throwWrongType("a string", v); });
    check(
        kTag, [&](const JsonNode& v) { return v.is_string() && (o.tag_ = v.string(), true); },
        [](const Json& v) { throwWrongType("a string", v); });
    check(
        kLayer,
        [&](const JsonNode& v) {
            int64_t n = 0;
            return v.integer(n) && n >= 0 && n <= 31 && (o.layer_ = static_cast<int>(n), true);
        },
        [&](const Json& v) { o.layer_ = readLayer(v); });
    const auto notFlag = [](const Json& v) { throwWrongType("true or false", v); };
    check(kActive, flag(o.active_), notFlag);
    check(kKeepAlive, flag(o.keepAlive_), notFlag);
    Transform& t = o.transform_;
    check(kPosition, vec3([&t](const Vec3& x) { t.setLocalPosition(x); }),
          [&](const Json& v) { t.setLocalPosition(readVec3(v)); });
    check(kRotation, vec3([&t](const Vec3& x) { t.setLocalRotation(math::euler(x)); }),
          [&](const Json& v) { t.setLocalRotation(math::euler(readVec3(v))); });
    check(kScale, vec3([&t](const Vec3& x) { t.setLocalScale(x); }),
          [&](const Json& v) { t.setLocalScale(readVec3(v)); });
}

void SceneLoader::addComponents(Build& b, GameObject& o, const JsonNode& comps, const std::string& id) {
    if (!comps.is_array()) {
        b.problem(id, "", "components", "wrong type: expected a list, got " + jsonKind(comps.toJson()));
        return;
    }
    const auto list = comps.elements();
    for (size_t k = 0; k < list.size(); ++k) {
        const JsonNode& cj = list[k];
        if (!namesType(cj)) {
            b.problem(id, "#" + std::to_string(k), "", "a component needs a string \"type\"");
            continue;
        }
        const std::string type(cj["type"].string());
        const TypeInfo* info = b.engine.types().find(type);
        if (!info) {
            b.problem(id, type, "", "unknown component type '" + type + "'");
            continue;
        }
        auto c = info->create();
        if (const JsonNode enabled = cj["enabled"]; enabled.present()) {
            if (enabled.is_boolean()) c->enabled_ = enabled.boolean();
            else
                b.problem(id, type, "enabled", "wrong type: expected true or false, got " + jsonKind(enabled.toJson()));
        }
        o.attach(std::move(c), info);
    }
}

// Second pass, in file order so that children keep their file order.
void SceneLoader::setParents(Build& b) {
    for (auto& [j, o] : b.made) {
        const JsonNode p = j["parent"];
        if (p.is_null()) continue;
        const std::string id(j["id"].string());
        if (!p.is_string()) {
            b.problem(id, "", "parent", "wrong type: expected an id, got " + jsonKind(p.toJson()));
            continue;
        }
        std::string pid(p.string());
        if (!pid.empty() && pid[0] == '#') pid = pid.substr(1);
        auto it = b.ids.find(pid);
        if (it == b.ids.end()) {
            b.problem(id, "", "parent", "dangling reference '" + pid + "': no object with that id");
            continue;
        }
        try {
            o->transform_.setParent(&it->second->transform(), false);
        } catch (const std::exception& e) {
            b.problem(id, "", "parent", e.what());
        }
    }
}

// Third pass: every object exists now, so references, templates and assets resolve.
void SceneLoader::readFields(Build& b) {
    FileContext ctx(b.engine, b.ids, b.problems, b.reading);
    for (auto& [j, o] : b.made) {
        const JsonNode comps = j["components"];
        if (!comps.is_array()) continue;
        const std::string id(j["id"].string());
        // The first pass attached a component for exactly these entries, in this order.
        size_t ci = 0;
        for (const JsonNode& cj : comps.elements()) {
            if (!namesType(cj)) continue;
            const TypeInfo* info = b.engine.types().find(std::string(cj["type"].string()));
            if (!info) continue;
            if (ci >= o->components_.size()) break;
            readComponentFields(b, *o->components_[ci++], *info, cj, id, ctx);
        }
    }
}

void SceneLoader::readComponentFields(Build& b, Component& c, const TypeInfo& info, const JsonNode& cj,
                                      const std::string& id, LoadContext& ctx) {
    const std::string type(cj["type"].string());
    for (const auto& [name, value] : cj.members()) {
        const std::string key(name);
        if (key == "type" || key == "enabled") continue;
        const FieldInfo* f = info.field(key);
        if (!f) {
            b.problem(id, type, key, "unknown field");
            continue;
        }
        try {
            // Assigned in place: the strings keep their buffers from field to field.
            b.reading.object = id;
            b.reading.component = type;
            b.reading.field = key;
            f->read(c, value.toJson(), ctx);
        } catch (const ReportedFieldError&) {
            b.failedQuietly = true;
        } catch (const std::exception& e) {
            b.problem(id, type, key, e.what());
        }
    }
}

}  // namespace eng
