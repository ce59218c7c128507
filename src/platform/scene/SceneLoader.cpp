#include "platform/scene/SceneLoader.h"

#include <set>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/AssetStore.h"

namespace eng {

std::string SceneProblem::text() const {
    std::string s = file;
    std::string where;
    if (!object.empty()) where += " object '" + object + "'";
    if (!component.empty()) where += " component '" + component + "'";
    if (!field.empty()) where += " field '" + field + "'";
    return s + ":" + where + (where.empty() ? " " : ": ") + message;
}

static std::string joinProblems(const std::vector<SceneProblem>& p) {
    std::string s;
    for (const auto& x : p) s += (s.empty() ? "" : "\n") + x.text();
    return s;
}

SceneLoadError::SceneLoadError(std::vector<SceneProblem> problems)
    : std::runtime_error(joinProblems(problems)), problems_(std::move(problems)) {}

namespace {

class FileContext : public LoadContext {
public:
    FileContext(Engine& e, std::unordered_map<std::string, GameObject*>& ids) : engine_(e), ids_(ids) {}
    Engine& engine() override { return engine_; }
    GameObject* object(const std::string& id) override {
        auto it = ids_.find(id);
        return it == ids_.end() ? nullptr : it->second;
    }
    GameObject* templateRoot(const std::string& path) override {
        try {
            return &engine_.assets().templateRoot(path);
        } catch (const SceneLoadError& e) {
            std::string first = e.problems().empty() ? "" : e.problems().front().text();
            if (!engine_.assets().readText(path)) throw FieldError("missing template '" + path + "'");
            throw FieldError("template '" + path + "' does not load: " + first);
        } catch (const std::exception& e) {
            throw FieldError("missing template '" + path + "': " + e.what());
        }
    }
    std::shared_ptr<void> asset(std::type_index type, const std::string& path) override {
        try {
            return engine_.assets().load(type, path);
        } catch (const std::exception& e) {
            throw FieldError(e.what());
        }
    }

private:
    Engine& engine_;
    std::unordered_map<std::string, GameObject*>& ids_;
};

const std::set<std::string> kObjectKeys = {"id",       "name",     "tag",   "layer",      "active",   "parent",
                                           "position", "rotation", "scale", "components", "keepAlive"};

}  // namespace

BuiltObjects SceneLoader::buildFile(Engine& engine, const std::string& path, bool asTemplate) {
    std::optional<std::string> text;
    try {
        text = engine.assets().readText(path);
    } catch (const std::exception& e) {
        throw SceneLoadError({SceneProblem{path, "", "", "", e.what()}});
    }
    if (!text) throw SceneLoadError({SceneProblem{path, "", "", "", "file not found"}});
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        // The library's message carries the line and column.
        std::string what = e.what();
        auto pos = what.find("parse error");
        throw SceneLoadError({SceneProblem{path, "", "", "",
                                           "malformed JSON: " + (pos == std::string::npos ? what : what.substr(pos))}});
    }
    return buildJson(engine, doc, path, asTemplate);
}

BuiltObjects SceneLoader::buildJson(Engine& engine, const nlohmann::json& doc, const std::string& file,
                                    bool asTemplate) {
    std::vector<SceneProblem> problems;
    auto problem = [&](std::string object, std::string component, std::string field, std::string msg) {
        problems.push_back({file, std::move(object), std::move(component), std::move(field), std::move(msg)});
    };
    BuiltObjects out;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        problem("", "", "", "expected an object with a list \"objects\"");
        throw SceneLoadError(problems);
    }
    if (doc.contains("settings")) out.settings = doc["settings"];

    const auto& list = doc["objects"];
    std::unordered_map<std::string, GameObject*> ids;
    std::vector<std::pair<const nlohmann::json*, std::shared_ptr<GameObject>>> made;

    // Pass 1: objects, their plain properties and empty components.
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& j = list[i];
        std::string label = "#" + std::to_string(i);
        if (!j.is_object()) {
            problem(label, "", "", "an object entry must be a JSON object");
            continue;
        }
        if (!j.contains("id") || !j["id"].is_string() || j["id"].get<std::string>().empty()) {
            problem(label, "", "", "missing string \"id\"");
            continue;
        }
        std::string id = j["id"].get<std::string>();
        if (ids.count(id)) {
            problem(id, "", "", "duplicate id '" + id + "'");
            continue;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!kObjectKeys.count(it.key())) problem(id, "", it.key(), "unknown key");
        auto o = engine.makeObject(j.value("name", id));
        o->template_ = asTemplate;
        auto check = [&](const char* key, auto&& fn) {
            if (!j.contains(key)) return;
            try {
                fn(j[key]);
            } catch (const std::exception& e) {
                problem(id, "", key, e.what());
            }
        };
        check("name", [&](const auto& v) {
            if (!v.is_string()) throwWrongType("a string", v);
        });
        check("tag", [&](const auto& v) {
            if (!v.is_string()) throwWrongType("a string", v);
            o->tag_ = v.template get<std::string>();
        });
        check("layer", [&](const auto& v) {
            if (!v.is_number_integer() || v.template get<int>() < 0 || v.template get<int>() > 31)
                throwWrongType("a layer 0..31", v);
            o->layer_ = v.template get<int>();
        });
        check("active", [&](const auto& v) {
            if (!v.is_boolean()) throwWrongType("true or false", v);
            o->active_ = v.template get<bool>();
        });
        check("keepAlive", [&](const auto& v) {
            if (!v.is_boolean()) throwWrongType("true or false", v);
            o->keepAlive_ = v.template get<bool>();
        });
        check("position", [&](const auto& v) { o->transform_.setLocalPosition(readVec3(v)); });
        check("rotation", [&](const auto& v) { o->transform_.setLocalRotation(math::euler(readVec3(v))); });
        check("scale", [&](const auto& v) { o->transform_.setLocalScale(readVec3(v)); });
        if (j.contains("components")) {
            const auto& comps = j["components"];
            if (!comps.is_array()) {
                problem(id, "", "components", "wrong type: expected a list, got " + jsonKind(comps));
            } else {
                for (size_t k = 0; k < comps.size(); ++k) {
                    const auto& cj = comps[k];
                    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                        problem(id, "#" + std::to_string(k), "", "a component needs a string \"type\"");
                        continue;
                    }
                    std::string type = cj["type"].get<std::string>();
                    const TypeInfo* info = engine.types().find(type);
                    if (!info) {
                        problem(id, type, "", "unknown component type '" + type + "'");
                        continue;
                    }
                    auto c = info->create();
                    if (cj.contains("enabled")) {
                        if (cj["enabled"].is_boolean()) c->enabled_ = cj["enabled"].get<bool>();
                        else
                            problem(id, type, "enabled",
                                    "wrong type: expected true or false, got " + jsonKind(cj["enabled"]));
                    }
                    o->attach(std::move(c), info);
                }
            }
        }
        ids[id] = o.get();
        made.emplace_back(&j, o);
    }

    // Pass 2: parents, in file order so that children keep their file order.
    for (auto& [j, o] : made) {
        if (!j->contains("parent") || (*j)["parent"].is_null()) continue;
        const auto& p = (*j)["parent"];
        std::string id = (*j)["id"].get<std::string>();
        if (!p.is_string()) {
            problem(id, "", "parent", "wrong type: expected an id, got " + jsonKind(p));
            continue;
        }
        std::string pid = p.get<std::string>();
        if (!pid.empty() && pid[0] == '#') pid = pid.substr(1);
        auto it = ids.find(pid);
        if (it == ids.end()) {
            problem(id, "", "parent", "dangling reference '" + pid + "': no object with that id");
            continue;
        }
        try {
            o->transform_.setParent(&it->second->transform(), false);
        } catch (const std::exception& e) {
            problem(id, "", "parent", e.what());
        }
    }

    // Pass 3: component fields (every object exists now, so references resolve).
    FileContext ctx(engine, ids);
    for (auto& [j, o] : made) {
        if (!j->contains("components") || !(*j)["components"].is_array()) continue;
        std::string id = (*j)["id"].get<std::string>();
        size_t ci = 0;
        for (const auto& cj : (*j)["components"]) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) continue;
            std::string type = cj["type"].get<std::string>();
            const TypeInfo* info = engine.types().find(type);
            if (!info) continue;
            if (ci >= o->components_.size()) break;
            Component& c = *o->components_[ci++];
            for (auto it = cj.begin(); it != cj.end(); ++it) {
                if (it.key() == "type" || it.key() == "enabled") continue;
                const FieldInfo* f = info->field(it.key());
                if (!f) {
                    problem(id, type, it.key(), "unknown field");
                    continue;
                }
                try {
                    f->read(c, it.value(), ctx);
                } catch (const FieldError& e) {
                    problem(id, type, it.key(), e.what());
                } catch (const SceneLoadError& e) {
                    problem(id, type, it.key(), e.what());
                } catch (const std::exception& e) {
                    problem(id, type, it.key(), e.what());
                }
            }
        }
    }

    if (!problems.empty()) {
        for (auto& [j, o] : made)
            for (auto& c : o->components_) c->destroyed_ = true;
        throw SceneLoadError(problems);
    }
    for (auto& [j, o] : made) out.objects.push_back(o);
    return out;
}

}  // namespace eng
