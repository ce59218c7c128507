#pragma once
// A material: a shader by name and properties by name (colours, textures, floats, 4 x 4
// matrices), drawn opaque or blended. Loaded from content JSON files:
//   {"shader": "Lit", "transparent": false,
//    "properties": {"_Color": [1, 0, 0, 1], "_MainTex": "textures/x.png", "_Glossiness": 0.3}}
// A list of 4 numbers is a colour (3: alpha 1), 16 numbers a matrix (column after column),
// a number a float and a string a texture path.
// "Lit" and "Unlit" also take "_ColorTop" with "_GradientBottom" and "_GradientTop" (world heights):
// the colour blends from "_Color" to "_ColorTop" between the two (a sky backdrop); "_Fog": 0 keeps
// the scene's distance fog off the material.
// Shaders: "Lit" (the directional light, shadows), "Unlit" (colour and texture only), "Glow" (a
// soft pool of light over the mesh's uv square, added to what lies below it: "_Color" is the
// light's colour, its alpha the strength, scaled by the renderer's glowStrength; at 0, as by day,
// glows are not drawn) and
// "Projector" (a box that projects a soft blob onto the scene through "_WorldToProjector";
// it needs the camera's depth texture). A projector's "ignoreLayers" (a list of layer numbers)
// keeps its blob off whatever opaque objects of those layers show, as a shadow under a
// character must not darken the character:
//   {"shader": "Projector", "transparent": true, "ignoreLayers": [8, 9], "properties": {...}}
// A projector whose box only ever falls on flat ground names that ground's height with the float
// "_FlatGround": its blob is then drawn on a quad there, the same picture on that ground without
// the scene depth (what stands in the box is not darkened).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace eng {

class Engine;

class Material {
public:
    Material() = default;
    /// A copy with its own properties (the renderer's own materials are such copies).
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::string name;
    std::string shader = "Lit";
    /// Drawn after the opaque objects, back to front, blended by alpha.
    bool transparent = false;
    /// Projector only: bit n set keeps the projection off the opaque objects of layer n.
    uint32_t ignoreLayers = 0;

    bool hasProperty(std::string_view property) const;

    Color getColor(std::string_view property) const;
    void setColor(std::string_view property, const Color& c);
    float getFloat(std::string_view property) const;
    void setFloat(std::string_view property, float v);
    Mat4 getMatrix(std::string_view property) const;
    void setMatrix(std::string_view property, const Mat4& m);
    Asset<Texture> getTexture(std::string_view property) const;
    void setTexture(std::string_view property, Asset<Texture> t);

    /// The main colour "_Color" (white when unset).
    Color color() const { return hasProperty("_Color") ? getColor("_Color") : Color{}; }
    void setColor(const Color& c) { setColor("_Color", c); }
    /// The main texture "_MainTex" (empty when unset).
    Asset<Texture> mainTexture() const { return getTexture("_MainTex"); }

    /// Asset loader for content/materials/*.json; throws std::runtime_error.
    static std::shared_ptr<Material> load(const std::string& contentPath, Engine& engine);

private:
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Mat4, std::less<>> matrices_;
    std::map<std::string, Asset<Texture>, std::less<>> textures_;
};

}  // namespace eng
