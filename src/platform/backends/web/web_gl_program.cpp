// The renderers' shaders are written for desktop OpenGL 3.3 core; WebGL 2 takes the same text as
// GLSL ES 3.00 once the version line says so and the precisions are given.
#include <GLES3/gl3.h>

#include <string>

#include "platform/backends/sdl_gl/gl_program.h"
#include "platform/core/log.h"

namespace {

std::string ForWebGl(const char* source) {
    std::string text = source;
    const std::string desktop = "#version 330 core";
    if (text.starts_with(desktop))
        text.replace(0, desktop.size(),
                     "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;");
    return text;
}

// A failure is logged, cut to the buffer's size, and the shader is still returned; linking then
// fails and is logged too.
unsigned Compile(GLenum kind, const char* source, const char* what) {
    const std::string text = ForWebGl(source);
    const char* pointer = text.c_str();
    const unsigned shader = glCreateShader(kind);
    glShaderSource(shader, 1, &pointer, nullptr);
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
    // Attached shaders are only marked for deletion here; they go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        Log::Error(std::string(what) + " shaders do not link: " + log);
    }
    // Returned even when linking failed, so the log is the only sign of it here.
    return program;
}
