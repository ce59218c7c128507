/*
 * Gathers triangles in memory and sends them to GL in one draw call per run of equal texture and
 * mode. begin() sets the blend and depth state and drops any vertices not yet drawn; triangle()
 * and quad() append, and a change of texture or mode, or end(), flushes. Triangles are drawn in
 * the order given, which blending depends on.
 */
#include "platform/render/SpriteBatch.h"

#include <cstddef>
#include <string>

#include "platform/render/Shaders.h"

namespace eng {

namespace {

ShaderProgram spriteProgram(int mode, ProgramCache& cache) {
    return {"sprite", shaders::kSpriteVertex,
            shaders::withDefines(shaders::kSpriteFragment, "#define MODE " + std::to_string(mode) + "\n"), &cache};
}

}  // namespace

// The programs stand in the order of Mode's values, because flush() picks one by using the mode as
// index.
SpriteBatch::SpriteBatch(ProgramCache& cache)
    : programs_{spriteProgram(Plain, cache), spriteProgram(Textured, cache), spriteProgram(Glyphs, cache),
                spriteProgram(Dot, cache), spriteProgram(RoundedRect, cache)},
      vao_(gl::makeVertexArray()),
      vbo_(gl::makeBuffer()) {
    glBindVertexArray(vao_.id());
    // glVertexAttribPointer records the buffer bound at that moment, so the buffer is bound before
    // the attributes are described.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, rect)));
    glBindVertexArray(0);
    // flush() binds its texture to unit 0, so the sampler needs setting only once; modes without a
    // texture ignore it.
    for (ShaderProgram& p : programs_) {
        p.use();
        p.set("uTex", 0);
    }
}

void SpriteBatch::begin(const Mat4& viewProj, bool depthTest) {
    vertices_.clear();
    drawCalls_ = 0;
    viewProj_ = viewProj;
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that it adds up as coverage: 0.5 over 0.5 gives 0.5 + 0.5 *
    // 0.5 = 0.75, where the colour's factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // end() does not restore this state, so a later pass that writes depth must turn the mask on
    // again.
    glDepthMask(GL_FALSE);
    if (depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
}

void SpriteBatch::use(GLuint texture, Mode mode) {
    if (texture == texture_ && mode == mode_) return;
    // The waiting vertices belong to the old texture and mode, so they are drawn before either
    // changes.
    flush();
    texture_ = texture;
    mode_ = mode;
}

void SpriteBatch::triangle(const Vertex& a, const Vertex& b, const Vertex& c, GLuint texture, Mode mode) {
    use(texture, mode);
    vertices_.insert(vertices_.end(), {a, b, c});
}

void SpriteBatch::quad(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d, GLuint texture, Mode mode) {
    use(texture, mode);
    // Two triangles share the diagonal from a to c, so corners given out of order around the quad
    // would fold it.
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

void SpriteBatch::flush() {
    if (vertices_.empty()) return;
    ShaderProgram& program = programs_[static_cast<size_t>(mode_)];
    program.use();
    // Uniforms belong to a program, so the matrix is set again for whichever one this flush uses.
    program.set("uViewProj", viewProj_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
    // Orphans last flush's storage so the driver never waits for it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    glBindVertexArray(0);
    ++drawCalls_;
    vertices_.clear();
}

}  // namespace eng
