#include "platform/scene/SceneDocument.h"

#include <algorithm>

#include "platform/scene/AssetStore.h"

namespace eng {

JsonNode JsonNode::member(std::string_view key) const {
    JsonNode found;
    if (!is_object()) return found;
    for (const auto field : simdjson::dom::object(e_.get_object().value_unsafe()))
        if (field.key == key) found = JsonNode(field.value);
    return found;
}

std::vector<JsonNode> JsonNode::elements() const {
    std::vector<JsonNode> out;
    if (!is_array()) return out;
    const simdjson::dom::array a = e_.get_array().value_unsafe();
    out.reserve(a.size());
    for (const simdjson::dom::element x : a) out.emplace_back(x);
    return out;
}

std::vector<std::pair<std::string_view, JsonNode>> JsonNode::members() const {
    std::vector<std::pair<std::string_view, JsonNode>> out;
    if (!is_object()) return out;
    for (const auto field : simdjson::dom::object(e_.get_object().value_unsafe()))
        out.emplace_back(field.key, JsonNode(field.value));
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of members that share a key, the last one counts.
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (kept > 0 && out[kept - 1].first == out[i].first) out[kept - 1] = out[i];
        else out[kept++] = out[i];
    }
    out.resize(kept);
    return out;
}

bool JsonNode::number(double& out) const {
    if (!present_) return false;
    switch (e_.type()) {
        case simdjson::dom::element_type::INT64: out = static_cast<double>(e_.get_int64().value_unsafe()); return true;
        case simdjson::dom::element_type::UINT64:
            out = static_cast<double>(e_.get_uint64().value_unsafe());
            return true;
        case simdjson::dom::element_type::DOUBLE: out = e_.get_double().value_unsafe(); return true;
        default: return false;
    }
}

bool JsonNode::integer(int64_t& out) const {
    if (!present_ || e_.type() != simdjson::dom::element_type::INT64) return false;
    out = e_.get_int64().value_unsafe();
    return true;
}

nlohmann::json JsonNode::toJson() const {
    if (!present_) return nullptr;
    switch (e_.type()) {
        case simdjson::dom::element_type::ARRAY: {
            nlohmann::json out = nlohmann::json::array();
            for (const simdjson::dom::element x : simdjson::dom::array(e_.get_array().value_unsafe()))
                out.push_back(JsonNode(x).toJson());
            return out;
        }
        case simdjson::dom::element_type::OBJECT: {
            nlohmann::json out = nlohmann::json::object();
            for (const auto field : simdjson::dom::object(e_.get_object().value_unsafe()))
                out[std::string(field.key)] = JsonNode(field.value).toJson();
            return out;
        }
        case simdjson::dom::element_type::INT64: {
            // As nlohmann's parser has them: an integer without a sign is unsigned.
            const int64_t v = e_.get_int64().value_unsafe();
            if (v >= 0) return static_cast<uint64_t>(v);
            return v;
        }
        case simdjson::dom::element_type::UINT64: return e_.get_uint64().value_unsafe();
        case simdjson::dom::element_type::DOUBLE: return e_.get_double().value_unsafe();
        case simdjson::dom::element_type::STRING: return std::string(e_.get_string().value_unsafe());
        case simdjson::dom::element_type::BOOL: return e_.get_bool().value_unsafe();
        case simdjson::dom::element_type::NULL_VALUE: return nullptr;
    }
    return nullptr;
}

namespace {

// How deep lists and objects nest (a scalar is 0).
int depthOf(simdjson::dom::element e) {
    int deepest = 0;
    if (e.is_array()) {
        for (const simdjson::dom::element x : simdjson::dom::array(e.get_array().value_unsafe()))
            deepest = std::max(deepest, depthOf(x));
        return deepest + 1;
    }
    if (e.is_object()) {
        for (const auto field : simdjson::dom::object(e.get_object().value_unsafe()))
            deepest = std::max(deepest, depthOf(field.value));
        return deepest + 1;
    }
    return 0;
}

}  // namespace

SceneDocument::SceneDocument(const std::string& text) : parser_(std::make_unique<simdjson::dom::parser>()) {
    simdjson::dom::element root;
    if (parser_->parse(text).get(root) == simdjson::SUCCESS) {
        // Text nested too deep is refused as every other file's load refuses it; the document's
        // depth is cheaper to find than the text's.
        if (depthOf(root) > AssetStore::kMaxJsonDepth) AssetStore::checkJsonDepth(text);
    } else {
        // nlohmann's parser says what is wrong, in the words every other file's load uses; text it
        // takes that this one does not (a number beyond 64 bits) is read as it reads it.
        const nlohmann::json doc = AssetStore::parseJson(text);
        if (parser_->parse(doc.dump()).get(root) != simdjson::SUCCESS) throw std::runtime_error("malformed JSON");
    }
    root_ = JsonNode(root);
}

}  // namespace eng
