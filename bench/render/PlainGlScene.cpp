/*
 * Draws an engine scene with bare OpenGL ES calls in a hidden window's context, using one
 * directional light and a flat ambient term. The constructor makes the context, program and
 * framebuffers; capture then turns the engine's active meshes, light and camera into a flat list
 * of items, uploading meshes as it meets them. draw replays that list without touching the engine,
 * and readPixels fetches the result. The list is a snapshot, so a change in the scene shows after
 * the next capture. All of these calls need this object's context to be current.
 */
#include "PlainGlScene.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

namespace bench {

namespace {

// The 3x3 part of the model matrix turns the normal without moving it. Its length may change on
// the way, so the fragment shader normalises it.
const char* const kVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
out vec3 vNormal;
void main() {
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

// uLightDir points the way the light travels, hence the minus: light going (0, -1, 0) on a normal
// of (0, 1, 0) gives diffuse 1, while a side face gets 0 and shows the ambient part alone.
const char* const kFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
in vec3 vNormal;
out vec4 fragColor;
void main() {
    float diffuse = max(dot(normalize(vNormal), -uLightDir), 0.0);
    fragColor = vec4(uColor.rgb * (uAmbient + uLightColor * diffuse), uColor.a);
}
)";

// Returns a shader the caller has to delete. A failed compile throws with up to 1024 bytes of the
// driver's log.
GLuint compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        std::string log(1024, '\0');
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        throw std::runtime_error("plain GL: shader does not compile: " + log);
    }
    return s;
}

}  // namespace

PlainGlScene::PlainGlScene(int width, int height, int samples) : width_(width), height_(height), samples_(samples) {
    // When video is already running, its driver is kept. Otherwise the hint has to come before the
    // init, which is when SDL picks the driver.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
    }
    // Loaded once for the process, as the engine does: unloading Mesa leaves its allocations behind.
    static const bool driverLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    // The result of the single load is remembered, so after a failure later scenes throw here too
    // without trying again.
    if (!driverLoaded) throw std::runtime_error(SDL_GetError());
    // SDL reads these attributes when it creates the window and context, so they come first. ES
    // 3.0 is what the shaders' "300 es" version line needs.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // The window merely gives the context a surface; drawing goes to the framebuffers made below.
    window_ = SDL_CreateWindow("plain", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) throw std::runtime_error(SDL_GetError());
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        SDL_DestroyWindow(window_);
        throw std::runtime_error(SDL_GetError());
    }
    SDL_GL_MakeCurrent(window_, context_);

    program_ = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertex), fs = compile(GL_FRAGMENT_SHADER, kFragment);
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // A shader attached to a program is only marked for deletion, and goes when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    // Filled by position, so this order has to match the order of the fields in uniforms_.
    uniforms_ = {glGetUniformLocation(program_, "uMvp"),        glGetUniformLocation(program_, "uModel"),
                 glGetUniformLocation(program_, "uColor"),      glGetUniformLocation(program_, "uLightDir"),
                 glGetUniformLocation(program_, "uLightColor"), glGetUniformLocation(program_, "uAmbient")};

    // Gives a framebuffer its own colour and depth-stencil storage. A sample count of 0 means
    // ordinary single-sample storage.
    auto target = [&](GLuint fbo, int s) {
        GLuint rb[2];
        glGenRenderbuffers(2, rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("plain GL: incomplete framebuffer");
        // Kept so that the destructor can free them in one call: two names without multisampling,
        // four with it.
        renderbuffers_.insert(renderbuffers_.end(), rb, rb + 2);
    };
    glGenFramebuffers(1, &resolveFbo_);
    target(resolveFbo_, 0);
    // glReadPixels cannot read a multisampled framebuffer, so drawing gets its own and is resolved
    // into the first. With 1 sample or fewer drawFbo_ stays unset and draw uses resolveFbo_
    // directly, which is why that one has depth storage as well.
    if (samples_ > 1) {
        glGenFramebuffers(1, &drawFbo_);
        target(drawFbo_, samples_);
    }
}

// The GL objects belong to the context, so they are deleted while it is still current; then the
// context goes, and its window last.
PlainGlScene::~PlainGlScene() {
    for (auto& [mesh, gpu] : meshes_) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    }
    glDeleteRenderbuffers(static_cast<GLsizei>(renderbuffers_.size()), renderbuffers_.data());
    glDeleteFramebuffers(1, &resolveFbo_);
    if (drawFbo_) glDeleteFramebuffers(1, &drawFbo_);
    glDeleteProgram(program_);
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
}

// Uploads a mesh the first time it is seen and afterwards returns the same buffers. The key is the
// mesh's address, so later edits to its vertices are not picked up. Items keep pointers to these
// entries, so the map must not move them as it grows.
const PlainGlScene::GpuMesh& PlainGlScene::upload(const eng::Mesh& mesh) {
    auto [it, added] = meshes_.try_emplace(&mesh);
    GpuMesh& g = it->second;
    if (!added) return g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(eng::Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it has to be made while that is
    // bound. draw then needs to bind the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // Locations 0 and 1 are aPos and aNormal in the vertex shader. The stride of a whole Vertex
    // steps over its other fields.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(eng::Vertex),
                          reinterpret_cast<const void*>(offsetof(eng::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(eng::Vertex),
                          reinterpret_cast<const void*>(offsetof(eng::Vertex, normal)));
    glBindVertexArray(0);
    return g;
}

void PlainGlScene::capture(eng::Engine& engine) {
    items_.clear();
    // Transparent items are held back and appended after the opaque ones, so that they blend over
    // what is already drawn. Within each group the order is that of the engine's components.
    std::vector<Item> blended;
    for (eng::Component* c : engine.components()) {
        // With several active lights the last one found wins; with none, the values from before
        // the call remain.
        if (auto* light = dynamic_cast<eng::Light*>(c); light && light->isActiveAndEnabled()) {
            lightDir_ = glm::normalize(light->direction());
            lightColor_ = eng::Vec3(light->color.r, light->color.g, light->color.b) * light->intensity;
        }
        auto* r = dynamic_cast<eng::MeshRenderer*>(c);
        if (!r || !r->isActiveAndEnabled() || !r->mesh) continue;
        const eng::Mesh& mesh = r->mesh.get();
        const GpuMesh& gpu = upload(mesh);
        const auto& materials = r->drawnMaterials();
        for (size_t m = 0; m < materials.size(); ++m) {
            const eng::Material* mat = materials[m].tryGet();
            if (!mat || mat->shader == "Projector") continue;
            // Materials beyond the last submesh draw that submesh again: with 2 submeshes and 3
            // materials the parts are 0, 1, 1.
            const int part = std::min(static_cast<int>(m), mesh.subMeshCount() - 1);
            Item it{&gpu, mesh.subMesh(part), r->transform().localToWorldMatrix(), mat->color(), mat->transparent};
            (mat->transparent ? blended : items_).push_back(it);
        }
    }
    items_.insert(items_.end(), blended.begin(), blended.end());
    const eng::Camera* cam = eng::Camera::main(engine);
    if (!cam) throw std::runtime_error("plain GL: the scene has no main camera");
    // Applied right to left: world to camera, then camera to clip space. draw puts the model
    // matrix on the right.
    viewProj_ = cam->projectionMatrix() * cam->worldToCameraMatrix();
    clear_ = cam->clearColor;
    // The sky and ground colours are averaged into one ambient colour: 0.6 and 0.2 give 0.4.
    // Without a renderer the earlier value stays.
    if (const auto* renderer = engine.findSubsystem<eng::Renderer>())
        ambient_ = 0.5f * (eng::Vec3(renderer->ambientSky.r, renderer->ambientSky.g, renderer->ambientSky.b) +
                           eng::Vec3(renderer->ambientGround.r, renderer->ambientGround.g, renderer->ambientGround.b));
}

// Leaves the finished picture in resolveFbo_ with or without multisampling, which is where
// readPixels looks.
void PlainGlScene::draw() {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_ ? drawFbo_ : resolveFbo_);
    glViewport(0, 0, width_, height_);
    glClearColor(clear_.r, clear_.g, clear_.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // the engine's meshes wind clockwise in its left-handed world
    // Blending may still be on from the transparent items of the previous call.
    glDisable(GL_BLEND);
    glUseProgram(program_);
    glUniform3fv(uniforms_.lightDir, 1, &lightDir_[0]);
    glUniform3fv(uniforms_.lightColor, 1, &lightColor_[0]);
    glUniform3fv(uniforms_.ambient, 1, &ambient_[0]);
    for (const Item& it : items_) {
        // Blending is not switched off again inside the loop, which works because capture puts the
        // blended items last.
        if (it.blended) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        const eng::Mat4 mvp = viewProj_ * it.model;
        glUniformMatrix4fv(uniforms_.mvp, 1, GL_FALSE, &mvp[0][0]);
        glUniformMatrix4fv(uniforms_.model, 1, GL_FALSE, &it.model[0][0]);
        glUniform4f(uniforms_.color, it.color.r, it.color.g, it.color.b, it.color.a);
        glBindVertexArray(it.mesh->vao);
        // The last argument is a byte offset into the bound index buffer: firstIndex 36 with
        // 4-byte indices starts at byte 144.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(it.part.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(it.part.firstIndex) * sizeof(uint32_t)));
    }
    glBindVertexArray(0);
    // The blit averages the samples into the single-sample target. Source and destination
    // rectangles have to be equal for a multisample resolve.
    if (drawFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
}

// Reads what the last draw left, so draw has to come first. glReadPixels into client memory waits
// until the drawing is done. RGBA rows are multiples of 4 bytes, so GL's default row alignment
// adds no padding.
eng::RgbaImage PlainGlScene::readPixels() const {
    eng::RgbaImage img{width_, height_, std::vector<uint8_t>(static_cast<size_t>(width_ * height_) * 4)};
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    // GL gives the bottom row first.
    const size_t row = static_cast<size_t>(width_) * 4;
    // Swaps row y with row height - 1 - y up to the middle: at height 5, rows 0 and 4 and rows 1
    // and 3 change places and row 2 stays. Going further would swap them back.
    for (int y = 0; y < height_ / 2; ++y)
        std::swap_ranges(img.pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                         img.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         img.pixels.begin() + static_cast<std::ptrdiff_t>((height_ - 1 - y) * row));
    return img;
}

}  // namespace bench
