/*
 * Fills the window around a given area with a pattern of flat-coloured triangles. Draw compares
 * the window and area sizes with those last built for and calls Build only when they differ;
 * otherwise it redraws the stored vertices. The GL context must be current from construction to
 * destruction. The define has to precede the GL headers, which then declare the buffer and shader
 * functions.
 */
#define GL_GLEXT_PROTOTYPES
#include "platform/backends/sdl_gl/backdrop.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/backends/sdl_gl/gl_program.h"

namespace {

// Positions are in pixels with y upwards, so row 0 lies at the bottom. In a 1920 wide window x =
// 960 becomes 0, the middle of clip space.
const char* VERTEX = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec3 color;
uniform vec2 window;
flat out vec3 vColor;
void main() {
    vColor = color;
    gl_Position = vec4(position / window * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* FRAGMENT = R"(#version 330 core
flat in vec3 vColor;
out vec4 outColor;
void main() { outColor = vec4(vColor, 1.0); }
)";

// A facet's own shade in [0, 1), the same for the same facet on every run.
float ShadeOf(int column, int row, int half) {
    // Unsigned arithmetic makes negative columns wrap in a defined way, so they hash like the
    // others.
    uint32_t h = static_cast<uint32_t>(column) * 73856093u ^ static_cast<uint32_t>(row) * 19349663u ^
                 static_cast<uint32_t>(half) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 16 bits over 65536: the largest result is 65535/65536, just below 1.
    return static_cast<float>(h & 0xffffu) / 65536.0f;
}

}  // namespace

Backdrop::Backdrop() {
    program = LinkProgram(VERTEX, FRAGMENT, "backdrop");
    windowUniform = glGetUniformLocation(program, "window");
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    // Each vertex is five floats: x, y, then the colour from the third on. The vertex array
    // remembers this buffer, so Build can refill it without setting up the attributes again.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
}

Backdrop::~Backdrop() {
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
}

// A sheared grid whose cells split along a diagonal, as a picture's pieces do. The facets scale with
// the window's height so that a resize keeps the pattern's look; those wholly inside the area are
// left out, as it is drawn over them.
void Backdrop::Build(int width, int height, int areaX, int areaW) {
    // A window 700 high gives cells of 100 and seven rows. The minimum of 8 keeps the divisions
    // below from a zero size.
    const float size = std::max(static_cast<float>(height) / 7.0f, 8.0f);
    const float top[3] = {0.102f, 0.114f, 0.180f}, bottom[3] = {0.047f, 0.055f, 0.094f};
    std::vector<float> data;
    const int rows = static_cast<int>(std::ceil(static_cast<float>(height) / size));
    for (int row = 0; row < rows; ++row) {
        // Each row leans half a cell further left, so its columns must start further right to
        // cover the window. With cells of 100 and a width of 1000, row 4 has shift 2 and runs from
        // column 1, at x = -100, to column 13.
        const float shift = 0.5f * static_cast<float>(row);
        const int first = static_cast<int>(std::floor(shift)) - 1;
        const int last = static_cast<int>(std::ceil(static_cast<float>(width) / size + shift)) + 1;
        for (int column = first; column <= last; ++column) {
            const auto at = [&](int c, int r) {
                return std::pair<float, float>{(static_cast<float>(c) - 0.5f * static_cast<float>(r)) * size,
                                               static_cast<float>(r) * size};
            };
            const std::pair<float, float> corners[2][3] = {
                {at(column, row), at(column + 1, row), at(column + 1, row + 1)},
                {at(column, row), at(column + 1, row + 1), at(column, row + 1)}};
            for (int half = 0; half < 2; ++half) {
                const auto& t = corners[half];
                const float minX = std::min({t[0].first, t[1].first, t[2].first});
                const float maxX = std::max({t[0].first, t[1].first, t[2].first});
                // Only x is compared: the area is taken to span the window's whole height.
                if (minX >= static_cast<float>(areaX) && maxX <= static_cast<float>(areaX + areaW)) continue;
                const float cx = (t[0].first + t[1].first + t[2].first) / 3;
                const float cy = (t[0].second + t[1].second + t[2].second) / 3;
                const float up = std::clamp(cy / static_cast<float>(std::max(height, 1)), 0.0f, 1.0f);
                // Distance from the facet's centre to the nearer side of the area, negative when
                // the centre lies inside.
                const float away = std::max(static_cast<float>(areaX) - cx, cx - static_cast<float>(areaX + areaW));
                // The facet's own shade varies the colour between 0.82 and 1.18. Nearness to the
                // area darkens it: 0.55 at the edge, rising to full at 1.2 cells away. With cells
                // of 100, a centre 60 away gets 0.775.
                const float shade = (0.82f + 0.36f * ShadeOf(column, row, half)) *
                                    (0.55f + 0.45f * std::clamp(away / (size * 1.2f), 0.0f, 1.0f));
                for (const auto& [x, y] : t) {
                    data.insert(data.end(), {x, y});
                    for (int i = 0; i < 3; ++i) data.push_back((bottom[i] + (top[i] - bottom[i]) * up) * shade);
                }
            }
        }
    }
    vertexCount = static_cast<int>(data.size() / 5);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
}

void Backdrop::Draw(int width, int height, int areaX, int areaW) {
    const int seen[4] = {width, height, areaX, areaW};
    // The pattern depends on these four numbers alone, so equal ones mean the buffer still fits.
    if (!std::equal(seen, seen + 4, builtFor)) {
        Build(width, height, areaX, areaW);
        std::copy(seen, seen + 4, builtFor);
    }
    glViewport(0, 0, width, height);
    // State left on by earlier drawing could hide or clip the pattern. These stay off afterwards,
    // so later drawing must enable what it needs.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program);
    glUniform2f(windowUniform, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glBindVertexArray(0);
}
