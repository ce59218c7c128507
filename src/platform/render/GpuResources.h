#pragma once
// GPU copies of meshes and textures, made on first use, remade when the source changes, and
// freed once the source is gone (checked every so many frames), so nothing piles up.
#include <memory>
#include <unordered_map>

#include "platform/render/GlObjects.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace eng {

class GpuResources {
public:
    struct GpuMesh {
        std::weak_ptr<const Mesh> source;
        uint64_t version = 0;
        gl::VertexArray vao;
        gl::Buffer vertices;
        gl::Buffer indices;
    };

    /// The mesh's vertex array; its instance attributes (3..6) read the given buffer.
    GpuMesh& mesh(const std::shared_ptr<const Mesh>& m, GLuint instanceBuffer);
    /// The texture's GL name.
    GLuint texture(const std::shared_ptr<const Texture>& t);
    /// A GL texture of one channel (font atlases), made once per key.
    GLuint alphaTexture(const void* key, int width, int height, const uint8_t* pixels);
    /// Frees the copies whose source is gone.
    void collect();

private:
    struct GpuTexture {
        std::weak_ptr<const Texture> source;
        uint64_t version = 0;
        gl::Texture texture;
    };
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    std::unordered_map<const void*, gl::Texture> alpha_;
};

}  // namespace eng
