/*
 * Keeps GL copies of meshes and textures in maps keyed by the source's address, and uploads again
 * when the source's version changes or the address belongs to a new object. The maps hold their
 * sources weakly, so a cached copy does not keep its source alive, and collect() drops the entries
 * whose source has died. One-channel textures are cached by the caller's key alone. Uploads and
 * deletions are GL calls, so the context must be current on the calling thread.
 */
#include "platform/render/GpuResources.h"

#include <cstddef>

namespace eng {

// The returned reference survives later insertions, since unordered_map does not move its
// elements, but collect() may erase it. m must not be null.
GpuResources::GpuMesh& GpuResources::mesh(const std::shared_ptr<const Mesh>& m, GLuint instanceBuffer) {
    GpuMesh& g = meshes_[m.get()];
    // A freed mesh's address may come back for a new one: the weak handle tells them apart.
    if (g.version == m->version() && g.source.lock() == m) return g;
    g.source = m;
    g.version = m->version();
    // After a version change the existing names are kept and only refilled.
    if (!g.vao) {
        g.vao = gl::makeVertexArray();
        g.vertices = gl::makeBuffer();
        g.indices = gl::makeBuffer();
    }
    glBindVertexArray(g.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(Vertex)), m->vertices.data(),
                 GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    // The vertex array records this binding, so it must be made while the array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)),
                 m->indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(3 + i);
        glVertexAttribDivisor(3 + i, 1);
    }
    glBindVertexArray(0);
    return g;
}

GLuint GpuResources::texture(const std::shared_ptr<const Texture>& t) {
    GpuTexture& g = textures_[t.get()];
    // A hit binds nothing, while an upload leaves the texture bound, so a caller has to bind the
    // name itself.
    if (g.version == t->version() && g.source.lock() == t) return g.texture.id();
    g.source = t;
    g.version = t->version();
    if (!g.texture) g.texture = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, g.texture.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->pixels.data());
    if (t->smooth) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        // No mip levels are made here, and GL's default minifying filter needs them: the texture
        // would be incomplete without this.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return g.texture.id();
}

GLuint GpuResources::alphaTexture(const void* key, int width, int height, const uint8_t* pixels) {
    auto it = alpha_.find(key);
    if (it != alpha_.end()) return it->second.id();
    gl::Texture t = gl::makeTexture();
    glBindTexture(GL_TEXTURE_2D, t.id());
    // Rows are width bytes with no padding: at the default alignment of 4, a row of 5 would be
    // read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Taken before the move, which leaves t with id 0.
    GLuint id = t.id();
    alpha_.emplace(key, std::move(t));
    return id;
}

void GpuResources::collect() {
    std::erase_if(meshes_, [](const auto& e) { return e.second.source.expired(); });
    std::erase_if(textures_, [](const auto& e) { return e.second.source.expired(); });
}

}  // namespace eng
