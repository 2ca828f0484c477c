#define GL_GLEXT_PROTOTYPES
#include "platform/backends/sdl_gl/backdrop.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/backends/sdl_gl/gl_program.h"

namespace {

// One triangle that covers the window.
const char* VERTEX = R"(#version 330 core
void main() {
    vec2 p = vec2((gl_VertexID & 1) * 4.0 - 1.0, (gl_VertexID >> 1) * 4.0 - 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// A sheared grid whose cells split along a diagonal: each facet gets its own shade, as a piece of a
// picture does. The facets scale with the window's height so a resize keeps the pattern's look.
const char* FRAGMENT = R"(#version 330 core
uniform vec2 window;
uniform vec4 area;
out vec4 outColor;
float shadeOf(vec2 cell) { return fract(sin(dot(cell, vec2(127.1, 311.7))) * 43758.5453); }
void main() {
    float size = max(window.y / 7.0, 8.0);
    vec2 p = gl_FragCoord.xy / size;
    p.x += p.y * 0.5;
    vec2 cell = floor(p);
    vec2 f = fract(p);
    float facet = shadeOf(cell * 2.0 + (f.x > f.y ? 1.0 : 0.0));
    vec3 top = vec3(0.102, 0.114, 0.180), bottom = vec3(0.047, 0.055, 0.094);
    vec3 colour = mix(bottom, top, gl_FragCoord.y / window.y) * (0.82 + 0.36 * facet);
    float away = max(area.x - gl_FragCoord.x, gl_FragCoord.x - (area.x + area.z));
    colour *= mix(0.55, 1.0, clamp(away / (size * 0.6), 0.0, 1.0));
    outColor = vec4(colour, 1.0);
}
)";

}  // namespace

Backdrop::Backdrop() {
    program = LinkProgram(VERTEX, FRAGMENT, "backdrop");
    windowUniform = glGetUniformLocation(program, "window");
    areaUniform = glGetUniformLocation(program, "area");
    glGenVertexArrays(1, &vao);
}

Backdrop::~Backdrop() {
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
}

void Backdrop::Draw(int width, int height, int areaX, int areaY, int areaW, int areaH) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program);
    glUniform2f(windowUniform, static_cast<float>(width), static_cast<float>(height));
    glUniform4f(areaUniform, static_cast<float>(areaX), static_cast<float>(areaY), static_cast<float>(areaW),
                static_cast<float>(areaH));
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}
