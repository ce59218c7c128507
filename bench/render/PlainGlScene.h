#pragma once
// The engine's scene drawn with plain OpenGL ES 3, as a user of GL draws it: a hidden window's
// context of its own, one colour and depth target (multisampled and resolved when asked), one
// Lambert shader (directional light and ambient), and one draw call per mesh part, opaque ones
// first, then the blended ones in scene order. No culling, batching, shadows or UI.
#include <GLES3/gl3.h>

#include <map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"
#include "platform/render/RgbaImage.h"

struct SDL_Window;

namespace eng {
class Engine;
}

namespace bench {

class PlainGlScene {
public:
    PlainGlScene(int width, int height, int samples);
    ~PlainGlScene();
    PlainGlScene(const PlainGlScene&) = delete;
    PlainGlScene& operator=(const PlainGlScene&) = delete;

    /// Takes the enabled mesh renderers, the main camera and the light as they are now, and
    /// uploads every mesh once.
    void capture(eng::Engine& engine);
    /// Draws the captured scene once and resolves the picture.
    void draw();
    int drawCalls() const { return static_cast<int>(items_.size()); }
    /// The last drawn picture.
    eng::RgbaImage readPixels() const;

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
    };
    struct Item {
        const GpuMesh* mesh;
        eng::SubMesh part;
        eng::Mat4 model;
        eng::Color color;
        bool blended;
    };
    const GpuMesh& upload(const eng::Mesh& mesh);

    int width_, height_, samples_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    GLuint program_ = 0;
    struct Uniforms {
        GLint mvp = -1, model = -1, color = -1, lightDir = -1, lightColor = -1, ambient = -1;
    } uniforms_;
    GLuint drawFbo_ = 0, resolveFbo_ = 0;
    std::vector<GLuint> renderbuffers_;
    std::map<const eng::Mesh*, GpuMesh> meshes_;
    std::vector<Item> items_;
    eng::Mat4 viewProj_{1.0f};
    eng::Vec3 lightDir_{0, -1, 0}, lightColor_{1, 1, 1}, ambient_{0.5f, 0.5f, 0.5f};
    eng::Color clear_{0, 0, 0, 1};
};

}  // namespace bench
