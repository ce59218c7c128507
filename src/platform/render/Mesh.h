#pragma once
// Triangle geometry with normals and texture coordinates. The built-in primitives are assets
// under the names "box", "sphere", "capsule", "cylinder", "cone", "plane" and "quad"; other meshes load
// from content JSON files ({"positions": [...], "normals": [...], "uvs": [...], "indices": [...]}).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

class Engine;

struct Vertex {
    Vec3 position{0.0f};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0.0f};
};

/// A range of the index list drawn with one material.
struct SubMesh {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class Mesh {
public:
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    /// Empty means one sub-mesh over every index.
    std::vector<SubMesh> subMeshes;

    /// Local bounding box (updated by recalculateBounds).
    const Bounds& bounds() const { return bounds_; }
    void recalculateBounds();
    /// Changes whenever the geometry is edited through markChanged (the GPU copy follows it).
    uint64_t version() const { return version_; }
    void markChanged() {
        ++version_;
        recalculateBounds();
    }
    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh subMesh(int i) const;

    /// Unit cube centred on the origin.
    static std::shared_ptr<Mesh> box();
    /// Sphere of diameter 1.
    static std::shared_ptr<Mesh> sphere(int segments = 20, int rings = 14);
    /// Capsule along y, height 2, radius 0.5.
    static std::shared_ptr<Mesh> capsule(int segments = 16, int rings = 6);
    /// Cylinder along y, height 2, radius 0.5, with caps.
    static std::shared_ptr<Mesh> cylinder(int segments = 18);
    /// Cone along y, height 1 and base diameter 1, centred on the origin, with a base cap; few
    /// sides, for low-poly trees, roofs and markers.
    static std::shared_ptr<Mesh> cone(int segments = 10);
    /// 10 x 10 plane in x and z facing +y.
    static std::shared_ptr<Mesh> plane();
    /// 1 x 1 quad in x and y facing -z (seen from a camera looking along +z).
    static std::shared_ptr<Mesh> quad();
    /// A primitive by name, or nullptr.
    static std::shared_ptr<Mesh> primitive(const std::string& name);

    /// Asset loader: a primitive name or a content JSON file; throws std::runtime_error.
    static std::shared_ptr<Mesh> load(const std::string& contentPath, Engine& engine);

private:
    Bounds bounds_;
    uint64_t version_ = 1;
};

}  // namespace eng
