/*
 * Turns a pair of GLSL sources into one OpenGL program: LinkProgram compiles each through Compile,
 * links the two and frees the shader objects. A compile or link failure is only logged and the
 * program's id still comes back. A GL context must be current.
 */
#define GL_GLEXT_PROTOTYPES
#include "platform/backends/sdl_gl/gl_program.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "platform/core/log.h"

namespace {

unsigned Compile(GLenum kind, const char* source, const char* what) {
    const unsigned shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    int ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log::Error(std::string(what) + " shader does not compile: " + log);
    }
    return shader;
}

}  // namespace

unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, const char* what) {
    const unsigned vs = Compile(GL_VERTEX_SHADER, vertexSource, what);
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, what);
    const unsigned program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only flagged here; OpenGL frees it once the program it is attached to
    // is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        Log::Error(std::string(what) + " shaders do not link: " + log);
    }
    return program;
}
