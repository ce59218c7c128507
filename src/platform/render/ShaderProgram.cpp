/*
 * Turns a vertex and a fragment source into a linked GL program, taken from the program cache on a
 * hit, otherwise compiled, linked and handed to the cache. Uniform locations are looked up on
 * first use and remembered by name. The setters write to whichever program is current, so use()
 * has to come before set().
 */
#include "platform/render/ShaderProgram.h"

#include <stdexcept>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/ProgramCache.h"

namespace eng {

namespace {

GLuint compile(const char* name, GLenum kind, const std::string& source) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader '") + name + "' (" +
                                 (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + ") does not compile: " + log);
    }
    return s;
}

}  // namespace

ShaderProgram::ShaderProgram(const char* name, const std::string& vertexSource, const std::string& fragmentSource,
                             ProgramCache* cache) {
    if (cache) {
        // Zero means a miss and falls through to compiling.
        if (const GLuint cached = cache->load(vertexSource, fragmentSource)) {
            program_.reset(cached);
            return;
        }
    }
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    try {
        fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // compile() deletes only its own shader when it throws, so the vertex shader has to be
        // released here.
        glDeleteShader(vs);
        throw;
    }
    program_.reset(glCreateProgram());
    glAttachShader(program_.id(), vs);
    glAttachShader(program_.id(), fs);
    // The hint only counts for a link that follows it, so it cannot move below glLinkProgram.
    if (cache && cache->enabled()) glProgramParameteri(program_.id(), GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(program_.id());
    // Still attached, the shaders are only marked for deletion and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_.id(), GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program_.id(), sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader '") + name + "' does not link: " + log);
    }
    if (cache) cache->store(program_.id(), vertexSource, fragmentSource);
}

GLint ShaderProgram::uniform(const char* name) {
    for (const auto& [n, loc] : locations_)
        if (n == name) return loc;
    GLint loc = glGetUniformLocation(program_.id(), name);
    // A missing name is remembered too, as -1, which glUniform calls silently ignore.
    locations_.emplace_back(name, loc);
    return loc;
}

void ShaderProgram::set(const char* name, const Mat4& m) {
    glUniformMatrix4fv(uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace eng
