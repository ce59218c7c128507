/*
 * Builds a controller from a JSON document, checking the type of each value before reading it and
 * throwing at the first one that is wrong. Parameters are read first, then states, then the
 * default state and the transitions, because the later sections refer to earlier entries by name
 * and the two lookups turn those names into vector indices. Reordering parameters or states
 * afterwards would therefore break the stored indices.
 */
#include "platform/anim/AnimatorController.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/ContentError.h"

namespace eng {

int AnimatorController::parameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].first == name) return static_cast<int>(i);
    return -1;
}

// Also called by parse while states_ is still being filled, when it sees just the states added so
// far.
int AnimatorController::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

AnimatorController AnimatorController::parse(const nlohmann::json& doc, const std::string& file, Engine& engine) {
    // Returns the exception instead of throwing it, so each call site has a visible `throw`. It
    // prefixes the file name to the reason.
    auto fail = [&](const std::string& what) { return std::runtime_error(file + ": " + what); };
    if (!doc.is_object()) throw fail("a controller must be a JSON object");
    AnimatorController c;
    if (doc.contains("parameters")) {
        if (!doc["parameters"].is_object()) throw fail("\"parameters\" must be an object of names to true/false");
        // A plain nlohmann::json object iterates in key order, not in file order: {"Run": false,
        // "Jump": true} gives Jump index 0 and Run index 1.
        for (auto it = doc["parameters"].begin(); it != doc["parameters"].end(); ++it) {
            if (!it.value().is_boolean()) throw fail("parameter '" + it.key() + "' must be true or false");
            c.parameters_.emplace_back(it.key(), it.value().get<bool>());
        }
    }
    // Requiring at least one state keeps the initial defaultState_ of 0 a valid index when the
    // document names no default.
    if (!doc.contains("states") || !doc["states"].is_array() || doc["states"].empty())
        throw fail("\"states\" must be a non-empty list");
    for (const auto& s : doc["states"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) throw fail("a state needs a \"name\"");
        AnimatorState st;
        st.name = s["name"].get<std::string>();
        // The new state is not in the list yet, so a match is an earlier state with the same name.
        // Transitions find states by name, and the lookup would reach just the first of the two.
        if (c.stateIndex(st.name) >= 0) throw fail("duplicate state '" + st.name + "'");
        if (s.contains("clip")) {
            if (!s["clip"].is_string()) throw fail("state '" + st.name + "': \"clip\" must be a content path");
            // Handlers are tried in order, so ContentError is picked out first and passes on
            // unchanged. Other failures gain this file's name and the state's name.
            try {
                st.clip = engine.assets().load<AnimationClip>(s["clip"].get<std::string>());
            } catch (const ContentError&) {
                throw;  // the clip's own file is bad
            } catch (const std::exception& e) {
                throw fail("state '" + st.name + "': clip " + e.what());
            }
        }
        if (s.contains("speed")) {
            if (!s["speed"].is_number()) throw fail("state '" + st.name + "': \"speed\" must be a number");
            st.speed = s["speed"].get<float>();
        }
        if (s.contains("rootMotion")) {
            const auto& r = s["rootMotion"];
            // The size test comes before the indexing because reading past the end of a const JSON
            // array is undefined. Integers count as numbers, so [0, 0, 1.5] passes.
            if (!r.is_array() || r.size() != 3 || !r[0].is_number() || !r[1].is_number() || !r[2].is_number())
                throw fail("state '" + st.name + "': \"rootMotion\" must be [x, y, z]");
            st.rootMotion = {r[0].get<float>(), r[1].get<float>(), r[2].get<float>()};
        }
        c.states_.push_back(std::move(st));
    }
    // Resolved once all states are known, so it may name any of them. Without the key, the first
    // state in the list is the default.
    if (doc.contains("defaultState")) {
        if (!doc["defaultState"].is_string()) throw fail("\"defaultState\" must be a state name");
        c.defaultState_ = c.stateIndex(doc["defaultState"].get<std::string>());
        if (c.defaultState_ < 0) throw fail("unknown default state '" + doc["defaultState"].get<std::string>() + "'");
    }
    if (doc.contains("transitions")) {
        if (!doc["transitions"].is_array()) throw fail("\"transitions\" must be a list");
        for (const auto& t : doc["transitions"]) {
            auto str = [&](const char* key) {
                if (!t.is_object() || !t.contains(key) || !t[key].is_string())
                    throw fail(std::string("a transition needs a string \"") + key + "\"");
                return t[key].get<std::string>();
            };
            AnimatorTransition tr;
            std::string from = str("from"), to = str("to"), param = str("parameter");
            // -1 means both "any state" here and "not found" in stateIndex, so the text is
            // compared again below. With states Idle and Run, "Run" gives 1, "*" gives -1 and is
            // accepted, and "Walk" gives -1 and throws. A target has no such wildcard.
            tr.from = from == "*" ? -1 : c.stateIndex(from);
            if (from != "*" && tr.from < 0) throw fail("transition from unknown state '" + from + "'");
            tr.to = c.stateIndex(to);
            if (tr.to < 0) throw fail("transition to unknown state '" + to + "'");
            tr.parameter = c.parameterIndex(param);
            if (tr.parameter < 0) throw fail("transition on unknown parameter '" + param + "'");
            if (t.contains("value")) {
                if (!t["value"].is_boolean()) throw fail("a transition's \"value\" must be true or false");
                tr.value = t["value"].get<bool>();
            }
            if (t.contains("duration")) {
                // Zero is allowed. Without the key, the struct's default of 0.15 seconds stays.
                if (!t["duration"].is_number() || t["duration"].get<double>() < 0)
                    throw fail("a transition's \"duration\" must be a number of seconds, at least 0");
                tr.duration = t["duration"].get<float>();
            }
            c.transitions_.push_back(tr);
        }
    }
    return c;
}

}  // namespace eng
