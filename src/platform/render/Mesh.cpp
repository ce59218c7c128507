/*
 * Builds triangle meshes, either from code for the named primitives or from JSON lists. The
 * primitives are put together from three helpers that append to the same mesh: flat quads,
 * surfaces turned about the y axis, and round caps. Each helper offsets its indices by the
 * vertices already there, so the helpers can be called one after another on one mesh. Bounds are
 * computed last, once the vertices are in place, as adding vertices does not update them. The
 * asset loader tries the primitive names first and reads a file only when none matches.
 */
#include "platform/render/Mesh.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/scene/AssetStore.h"

namespace eng {

namespace {

using math::kPi;

// Front faces wind clockwise seen from outside, as the left-handed world has them.
void addTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }

// The four corners run origin, +u, +u+v, +v, with texture coordinates following u and v. The
// normal is taken as given, not derived: it must point along cross(v, u), or the lighting side and
// the clockwise side disagree. With u = +x and v = +y that is -z, as in the box's front face.
void addQuad(Mesh& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 n) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({origin, n, {0, 0}});
    m.vertices.push_back({origin + u, n, {1, 0}});
    m.vertices.push_back({origin + u + v, n, {1, 1}});
    m.vertices.push_back({origin + v, n, {0, 1}});
    addTriangle(m, base, base + 3, base + 2);
    addTriangle(m, base, base + 2, base + 1);
}

// A surface of revolution about y from a profile of (radius, y, normal) rings.
struct Ring {
    float radius, y;
    Vec2 normal;  // (outward, up)
};

// Rings must be listed from bottom to top, since that order decides the winding. It needs at least
// two rings and one segment, because both counts end up in divisors.
void addLathe(Mesh& m, const std::vector<Ring>& rings, int segments) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    for (size_t r = 0; r < rings.size(); ++r) {
        // Runs one step past the last segment: the first and last vertices of a ring share a place
        // but need u = 0 and u = 1, or the texture would run backwards across the closing strip.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Vec3 dir{std::sin(a), 0, std::cos(a)};
            Vertex v;
            v.position = dir * rings[r].radius + Vec3(0, rings[r].y, 0);
            v.normal = glm::normalize(dir * rings[r].normal.x + Vec3(0, rings[r].normal.y, 0));
            v.uv = {static_cast<float>(s) / static_cast<float>(segments),
                    static_cast<float>(r) / static_cast<float>(rings.size() - 1)};
            m.vertices.push_back(v);
        }
    }
    auto row = static_cast<uint32_t>(segments + 1);
    // Written as r + 1 < size because size - 1 would wrap around for an empty list.
    for (uint32_t r = 0; r + 1 < rings.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // a and b lie on the lower ring, c and d above them. With 18 segments a row has 19
            // vertices, so the first cell is a = 0, b = 1, c = 19, d = 20. Where a ring has shrunk
            // to a point, one of the two triangles has practically no area.
            uint32_t a = base + r * row + s, b = a + 1, c = a + row, d = c + 1;
            addTriangle(m, a, d, c);
            addTriangle(m, a, b, d);
        }
    }
}

// A fan around a centre vertex. It has its own rim vertices, since those of the side carry outward
// normals and sharing them would round off the edge.
void addCap(Mesh& m, float y, float radius, int segments, bool up) {
    auto centre = static_cast<uint32_t>(m.vertices.size());
    Vec3 n{0, up ? 1.0f : -1.0f, 0};
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.vertices.push_back({{std::sin(a) * radius, y, std::cos(a) * radius},
                              n,
                              {0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f}});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        uint32_t a = centre + 1 + s, b = a + 1;
        // Seen from above the angle runs clockwise, from +z towards +x, so a cap facing down swaps
        // the two rim vertices.
        if (up) addTriangle(m, centre, a, b);
        else addTriangle(m, centre, b, a);
    }
}

// Call it after the last vertex is added, or the bounds miss the later ones.
std::shared_ptr<Mesh> finish(std::shared_ptr<Mesh> m, const char* name) {
    m->name = name;
    m->recalculateBounds();
    return m;
}

}  // namespace

// Turns the smallest and largest corner into a centre and half sizes: the 10 x 10 plane gives the
// origin and (5, 0, 5). Vertices that no index uses count as well.
void Mesh::recalculateBounds() {
    // An empty mesh gets default bounds; the code below reads vertices[0].
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 lo = vertices[0].position, hi = lo;
    for (const auto& v : vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    bounds_.center = (lo + hi) * 0.5f;
    bounds_.extents = (hi - lo) * 0.5f;
}

// Out-of-range numbers are clamped: with two sub-meshes, 5 gives the second and -1 the first. With
// no list, the whole index range comes back whatever i is.
SubMesh Mesh::subMesh(int i) const {
    if (subMeshes.empty()) return {0, static_cast<uint32_t>(indices.size())};
    return subMeshes[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(subMeshes.size()) - 1))];
}

// Faces share no vertices, since each corner needs a different normal per face: 24 vertices and 36
// indices.
std::shared_ptr<Mesh> Mesh::box() {
    auto m = std::make_shared<Mesh>();
    const float h = 0.5f;
    addQuad(*m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // front (-z)
    addQuad(*m, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // back (+z)
    addQuad(*m, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});  // left
    addQuad(*m, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});    // right
    addQuad(*m, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});    // top
    addQuad(*m, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});  // bottom
    return finish(m, "box");
}

std::shared_ptr<Mesh> Mesh::sphere(int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    std::vector<Ring> profile;
    for (int r = 0; r <= rings; ++r) {
        // With 14 rings, r = 0 is the bottom pole, r = 7 the equator at radius 0.5 and r = 14 the
        // top pole. The loop adds rings + 1 profile entries.
        float a = kPi * static_cast<float>(r) / static_cast<float>(rings) - kPi / 2;  // -90..90 degrees
        profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a), {std::cos(a), std::sin(a)}});
    }
    addLathe(*m, profile, segments);
    return finish(m, "sphere");
}

// Two quarter arcs in one profile. The lower ends and the upper starts at angle 0, at y = -0.5 and
// 0.5, and the strip the lathe puts between those two rings is the straight wall. Texture v
// follows the ring number, not the height: with 6 rings per arc the wall covers only 6/13 to 7/13.
std::shared_ptr<Mesh> Mesh::capsule(int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    std::vector<Ring> profile;
    const float r = 0.5f, half = 0.5f;  // cylinder part from -0.5 to 0.5
    for (int i = 0; i <= rings; ++i) {
        float a = (kPi / 2) * static_cast<float>(i) / static_cast<float>(rings) - kPi / 2;
        profile.push_back({r * std::cos(a), -half + r * std::sin(a), {std::cos(a), std::sin(a)}});
    }
    for (int i = 0; i <= rings; ++i) {
        float a = (kPi / 2) * static_cast<float>(i) / static_cast<float>(rings);
        profile.push_back({r * std::cos(a), half + r * std::sin(a), {std::cos(a), std::sin(a)}});
    }
    addLathe(*m, profile, segments);
    return finish(m, "capsule");
}

std::shared_ptr<Mesh> Mesh::cylinder(int segments) {
    auto m = std::make_shared<Mesh>();
    addLathe(*m, {{0.5f, -1, {1, 0}}, {0.5f, 1, {1, 0}}}, segments);
    addCap(*m, 1, 0.5f, segments, true);
    addCap(*m, -1, 0.5f, segments, false);
    return finish(m, "cylinder");
}

std::shared_ptr<Mesh> Mesh::cone(int segments) {
    auto m = std::make_shared<Mesh>();
    // The side runs from (0.5, -0.5) to (0, 0.5), direction (-0.5, 1); (1, 0.5) is perpendicular
    // to that.
    const Vec2 slope = glm::normalize(Vec2(1, 0.5f));  // side normal of a cone as wide as it is tall
    // The tip is a ring of radius 0, so its vertices share a point but each keeps the normal of
    // its own direction.
    addLathe(*m, {{0.5f, -0.5f, slope}, {0, 0.5f, slope}}, segments);
    addCap(*m, -0.5f, 0.5f, segments, false);
    return finish(m, "cone");
}

std::shared_ptr<Mesh> Mesh::plane() {
    auto m = std::make_shared<Mesh>();
    addQuad(*m, {-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0});
    return finish(m, "plane");
}

std::shared_ptr<Mesh> Mesh::quad() {
    auto m = std::make_shared<Mesh>();
    addQuad(*m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    return finish(m, "quad");
}

// Builds a new mesh on each call. "cube" is a second name for the box, whose mesh is still called
// "box".
std::shared_ptr<Mesh> Mesh::primitive(const std::string& name) {
    if (name == "box" || name == "cube") return box();
    if (name == "sphere") return sphere();
    if (name == "capsule") return capsule();
    if (name == "cylinder") return cylinder();
    if (name == "cone") return cone();
    if (name == "plane") return plane();
    if (name == "quad") return quad();
    return nullptr;
}

// A primitive name wins over a content file of the same name. Only "positions" is required.
std::shared_ptr<Mesh> Mesh::load(const std::string& contentPath, Engine& engine) {
    if (auto p = primitive(contentPath)) return p;
    std::optional<nlohmann::json> doc;
    // The asset store names this file in every message.
    doc = engine.assets().readJson(contentPath);
    if (!doc) throw std::runtime_error(contentPath + ": file not found");
    const nlohmann::json& j = *doc;
    if (!j.is_object()) throw std::runtime_error("a mesh must be a JSON object");
    // A missing key gives an empty list, which the checks below take as "not supplied" for normals
    // and uvs.
    auto floats = [&](const char* key) {
        std::vector<float> out;
        if (j.contains(key))
            for (const auto& v : j.at(key)) out.push_back(v.get<float>());
        return out;
    };
    auto pos = floats("positions"), nor = floats("normals"), uv = floats("uvs");
    if (pos.size() % 3 != 0 || pos.empty()) throw std::runtime_error("positions must be x, y, z triples");
    const size_t n = pos.size() / 3;
    if (!nor.empty() && nor.size() != n * 3) throw std::runtime_error("one normal per position");
    if (!uv.empty() && uv.size() != n * 2) throw std::runtime_error("one uv per position");
    auto m = std::make_shared<Mesh>();
    m->name = contentPath;
    for (size_t i = 0; i < n; ++i) {
        Vertex v;
        v.position = {pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]};
        // Without normals the vertex default (0, 1, 0) stays; none are worked out from the
        // triangles.
        if (!nor.empty()) v.normal = {nor[i * 3], nor[i * 3 + 1], nor[i * 3 + 2]};
        if (!uv.empty()) v.uv = {uv[i * 2], uv[i * 2 + 1]};
        m->vertices.push_back(v);
    }
    for (const auto& i : j.value("indices", nlohmann::json::array())) {
        // Read as a signed 64-bit number so that a negative index is seen as such, and checked
        // before it is narrowed. With 4 positions, 0 to 3 pass.
        auto k = i.get<int64_t>();
        if (k < 0 || static_cast<size_t>(k) >= n) throw std::runtime_error("index out of range");
        m->indices.push_back(static_cast<uint32_t>(k));
    }
    // An empty or missing list passes, giving a mesh with vertices but no triangles.
    if (m->indices.size() % 3 != 0) throw std::runtime_error("indices must be triangles");
    m->recalculateBounds();
    return m;
}

}  // namespace eng
