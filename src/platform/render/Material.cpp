/*
 * Keeps a material's named values in one map per kind and builds materials from JSON. A getter
 * looks only in the map of its own kind and falls back to a fixed default, so a missing name is no
 * error there. A setter writes to its own map and leaves the same name in the other maps alone.
 * The loader fills a fresh material through these setters and throws at the first entry it cannot
 * use, so a caller gets a whole material or an exception.
 */
#include "platform/render/Material.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/ContentError.h"

namespace eng {

namespace {
// Works with a string_view because the maps compare with std::less<>; with the default comparator
// this lookup would not compile.
template <class M>
auto find(const M& map, std::string_view key) {
    return map.find(key);
}
// Writes a property; an existing name is looked up without building a key, so code that sets a
// value every frame (a projector's matrix) allocates nothing.
template <class M, class V>
void assign(M& map, std::string_view key, V&& value) {
    if (auto it = map.find(key); it != map.end()) it->second = std::forward<V>(value);
    else map.emplace(std::string(key), std::forward<V>(value));
}
}  // namespace

// A name counts whatever its kind, so true does not promise that a particular getter finds it: a
// float named "_Glossiness" passes here while getColor still returns its default.
bool Material::hasProperty(std::string_view p) const {
    return colors_.count(p) || floats_.count(p) || matrices_.count(p) || textures_.count(p);
}

// Unset reads as transparent black, unlike color(), which asks hasProperty first and gives white.
Color Material::getColor(std::string_view p) const {
    auto it = find(colors_, p);
    return it == colors_.end() ? Color{0, 0, 0, 0} : it->second;
}
void Material::setColor(std::string_view p, const Color& c) { assign(colors_, p, c); }

// Unset and 0 look the same here; ask hasProperty where the difference matters.
float Material::getFloat(std::string_view p) const {
    auto it = find(floats_, p);
    return it == floats_.end() ? 0.0f : it->second;
}
void Material::setFloat(std::string_view p, float v) { assign(floats_, p, v); }

// Falls back to the identity matrix, so an unset transform leaves points where they are.
Mat4 Material::getMatrix(std::string_view p) const {
    auto it = find(matrices_, p);
    return it == matrices_.end() ? Mat4(1.0f) : it->second;
}
void Material::setMatrix(std::string_view p, const Mat4& m) { assign(matrices_, p, m); }

Asset<Texture> Material::getTexture(std::string_view p) const {
    auto it = find(textures_, p);
    return it == textures_.end() ? Asset<Texture>() : it->second;
}
void Material::setTexture(std::string_view p, Asset<Texture> t) { assign(textures_, p, std::move(t)); }

// Keys left out keep the member defaults ("Lit", opaque, no ignored layers). Messages thrown here
// mostly leave the path out.
std::shared_ptr<Material> Material::load(const std::string& contentPath, Engine& engine) {
    std::optional<nlohmann::json> doc;
    // The asset store names this file in every message.
    doc = engine.assets().readJson(contentPath);
    if (!doc) throw std::runtime_error(contentPath + ": file not found");
    const nlohmann::json& j = *doc;
    if (!j.is_object()) throw std::runtime_error("a material must be a JSON object");
    auto m = std::make_shared<Material>();
    m->name = contentPath;
    for (const auto& [key, value] : j.items()) {
        if (key == "shader") {
            if (!value.is_string()) throw std::runtime_error("shader must be a name");
            m->shader = value.get<std::string>();
            // Names match exactly, case included, and a new shader has to be added to this list
            // before content can use it.
            if (m->shader != "Lit" && m->shader != "Unlit" && m->shader != "Projector" && m->shader != "Glow")
                throw std::runtime_error("unknown shader '" + m->shader + "'");
        } else if (key == "transparent") {
            if (!value.is_boolean()) throw std::runtime_error("transparent must be true or false");
            m->transparent = value.get<bool>();
        } else if (key == "ignoreLayers") {
            if (!value.is_array()) throw std::runtime_error("ignoreLayers must be a list of layers");
            for (const auto& layer : value) {
                // The type test comes first, so get<int> is not reached for a string; 8.0 is
                // refused too, being a float in JSON.
                if (!layer.is_number_integer() || layer.get<int>() < 0 || layer.get<int>() > 31)
                    throw std::runtime_error("ignoreLayers holds layers 0 to 31");
                // Layers 8 and 9 give 0x100 | 0x200 = 0x300. A repeated layer changes nothing, and
                // the unsigned 1u keeps bit 31 well defined.
                m->ignoreLayers |= 1u << layer.get<int>();
            }
        } else if (key == "properties") {
            if (!value.is_object()) throw std::runtime_error("properties must be an object");
            for (const auto& item : value.items()) {
                // Named, not a structured binding: clang 14 (the fuzz build) cannot capture those.
                const std::string& name = item.key();
                const nlohmann::json& v = item.value();
                // Builds the exception without throwing it, so each branch below can throw the
                // same message with the property's name.
                auto bad = [&] { return std::runtime_error("property '" + name + "' has no known kind"); };
                if (v.is_number()) {
                    m->setFloat(name, v.get<float>());
                } else if (v.is_string()) {
                    try {
                        // A ContentError passes on unchanged, so its handler stands before the
                        // general one, which adds the property's name to other failures.
                        m->setTexture(name, engine.assets().load<Texture>(v.get<std::string>()));
                    } catch (const ContentError&) {
                        throw;  // the texture's own file is bad
                    } catch (const std::exception& e) {
                        throw std::runtime_error("property '" + name + "': texture " + e.what());
                    }
                } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
                    for (const auto& e : v)
                        if (!e.is_number()) throw bad();
                    // [1, 0, 0] becomes (1, 0, 0, 1): a missing alpha means opaque.
                    m->setColor(name, {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                                       v.size() == 4 ? v[3].get<float>() : 1.0f});
                } else if (v.is_array() && v.size() == 16) {
                    Mat4 mat(1.0f);
                    for (int i = 0; i < 16; ++i) {
                        if (!v[static_cast<size_t>(i)].is_number()) throw bad();
                        // The list runs column after column: entry 13 goes to column 3, row 1, the
                        // y of a translation.
                        mat[i / 4][i % 4] = v[static_cast<size_t>(i)].get<float>();
                    }
                    m->setMatrix(name, mat);
                } else {
                    throw bad();
                }
            }
        } else if (key != "comment") {
            // A top-level "comment" is skipped unread, while a misspelt key stops the load instead
            // of being ignored. Inside "properties" that name has no such exemption.
            throw std::runtime_error("unknown key '" + key + "'");
        }
    }
    return m;
}

}  // namespace eng
