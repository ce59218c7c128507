#pragma once
// A scene or template file parsed for the loader: simdjson's document, read through small views
// that answer the questions the loader asks (kinds, keys, elements) without building a tree of
// their own. Field values go to the field readers as nlohmann::json, made only for those values.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <simdjson.h>
#include <nlohmann/json.hpp>

namespace eng {

/// One value of a SceneDocument (valid while the document lives). A missing member is null.
class JsonNode {
public:
    JsonNode() = default;
    explicit JsonNode(simdjson::dom::element e) : e_(e), present_(true) {}

    /// Whether the value is there at all (a missing member is not).
    bool present() const { return present_; }
    bool is_null() const { return !present_ || e_.is_null(); }
    bool is_object() const { return present_ && e_.is_object(); }
    bool is_array() const { return present_ && e_.is_array(); }
    bool is_string() const { return present_ && e_.is_string(); }
    bool is_boolean() const { return present_ && e_.is_bool(); }
    bool contains(std::string_view key) const { return member(key).present_; }
    /// The member `key` of an object (the last one of that name, as a parse into nlohmann keeps).
    JsonNode operator[](std::string_view key) const { return member(key); }
    JsonNode member(std::string_view key) const;
    std::string_view string() const { return e_.get_string().value_unsafe(); }
    bool boolean() const { return e_.get_bool().value_unsafe(); }
    /// Elements of an array, in order.
    std::vector<JsonNode> elements() const;
    /// Members of an object by key, as nlohmann orders them (sorted, duplicates merged to the last).
    std::vector<std::pair<std::string_view, JsonNode>> members() const;
    /// Calls f(key, value) for each member of an object in file order, duplicates included.
    template <class F>
    void eachMember(F&& f) const {
        if (!is_object()) return;
        for (const auto field : simdjson::dom::object(e_.get_object().value_unsafe()))
            f(field.key, JsonNode(field.value));
    }
    /// Calls f(element) for each element of an array, in order.
    template <class F>
    void eachElement(F&& f) const {
        if (!is_array()) return;
        for (const simdjson::dom::element x : simdjson::dom::array(e_.get_array().value_unsafe())) f(JsonNode(x));
    }
    /// A number's value as a double, as nlohmann::json::get<double> gives it; false for anything else.
    bool number(double& out) const;
    /// An integer's value; false for anything else (a fraction, a number beyond int64).
    bool integer(int64_t& out) const;
    /// The value as nlohmann::json, for the field readers and their messages.
    nlohmann::json toJson() const;

private:
    simdjson::dom::element e_;
    bool present_ = false;
};

/// A parsed file. Malformed text throws std::runtime_error with the message AssetStore::parseJson
/// gives it ("malformed JSON: ...").
class SceneDocument {
public:
    explicit SceneDocument(const std::string& text);
    explicit SceneDocument(const nlohmann::json& doc) : SceneDocument(doc.dump()) {}
    JsonNode root() const { return root_; }

private:
    std::unique_ptr<simdjson::dom::parser> parser_;
    JsonNode root_;
};

}  // namespace eng
