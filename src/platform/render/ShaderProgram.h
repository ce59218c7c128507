#pragma once
// A linked GLSL ES 3.00 program with its uniform locations looked up once by name.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/GlObjects.h"

namespace eng {

class ProgramCache;

class ShaderProgram {
public:
    /// Compiles and links, or takes the program from `cache` when it holds these sources (and then
    /// keeps what it compiled there); throws std::runtime_error with the driver's log on failure.
    ShaderProgram(const char* name, const std::string& vertexSource, const std::string& fragmentSource,
                  ProgramCache* cache = nullptr);

    void use() const { glUseProgram(program_.id()); }
    GLuint id() const { return program_.id(); }
    /// Location of a uniform (-1 when the program has none of that name).
    GLint uniform(const char* name);

    void set(const char* name, float v) { glUniform1f(uniform(name), v); }
    void set(const char* name, int v) { glUniform1i(uniform(name), v); }
    void set(const char* name, const Vec2& v) { glUniform2f(uniform(name), v.x, v.y); }
    void set(const char* name, const Vec3& v) { glUniform3f(uniform(name), v.x, v.y, v.z); }
    void set(const char* name, const Vec4& v) { glUniform4f(uniform(name), v.x, v.y, v.z, v.w); }
    void set(const char* name, const Mat4& m);

private:
    gl::Program program_;
    std::vector<std::pair<std::string, GLint>> locations_;
};

}  // namespace eng
