#pragma once
// Collects coloured, textured triangles and draws them in as few calls as the changes of
// texture and mode allow. One vertex buffer, refilled every flush; one program per mode, so a
// software renderer shades a plain quad without the other modes' work.
#include <array>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/GlObjects.h"
#include "platform/render/ShaderProgram.h"

namespace eng {

class SpriteBatch {
public:
    enum Mode : int { Plain = 0, Textured = 1, Glyphs = 2, Dot = 3, RoundedRect = 4 };

    struct Vertex {
        Vec3 position;
        Vec2 uv;
        Vec4 color;
        Vec4 rect;  // rounded rectangles: half size and corner radius
    };

    explicit SpriteBatch(ProgramCache& cache);
    /// Starts a pass with this view-projection; depth test for the world, none for the UI.
    void begin(const Mat4& viewProj, bool depthTest);
    void end() { flush(); }

    /// A triangle with a texture (0 for none) drawn in `mode`.
    void triangle(const Vertex& a, const Vertex& b, const Vertex& c, GLuint texture, Mode mode);
    /// A quad from four corners in order around it.
    void quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d, GLuint texture, Mode mode);
    /// Draw calls issued since the last begin.
    int drawCalls() const { return drawCalls_; }

private:
    void use(GLuint texture, Mode mode);
    void flush();

    static constexpr int kModes = 5;
    std::array<ShaderProgram, kModes> programs_;
    Mat4 viewProj_{1.0f};
    gl::VertexArray vao_;
    gl::Buffer vbo_;
    std::vector<Vertex> vertices_;
    GLuint texture_ = 0;
    Mode mode_ = Plain;
    int drawCalls_ = 0;
};

}  // namespace eng
