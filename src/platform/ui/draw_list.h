#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/image/texture.h"
#include "platform/ui/rect_layout.h"

// One vertex of the UI: screen pixels (origin bottom left), texture coordinates (v counts down
// from the texture's first row) and a premultiplied colour, red in the low byte.
struct UiVertex {
    glm::vec2 position;
    glm::vec2 uv;
    uint32_t color;
};

// A run of triangles with one texture and one clip rectangle.
struct UiDrawCommand {
    const Texture* texture = nullptr;
    bool straightAlpha = false;  // the texture's colours are not premultiplied (decoded images)
    PixelBox clip;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

// A frame's UI as one vertex buffer, one index buffer and a short list of commands; a new command
// starts only when the texture or the clip changes. Built on the CPU, so tests read it without a
// GPU; Clear keeps the memory, so a steady frame allocates nothing.
class UiDrawList {
public:
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawCommand> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    void SetState(const Texture* texture, bool straightAlpha, const PixelBox& clip);
    // Corners counter-clockwise from the lower left, with their texture coordinates.
    void Quad(const glm::vec2 p[4], const glm::vec2 uv[4], uint32_t color);
    void Triangle(const glm::vec2 p[3], const glm::vec2 uv[3], uint32_t color);

    static uint32_t Pack(glm::vec4 straightColor);
};
