/*
 * Collects tinted triangles into shared vertex and index arrays, split into commands by texture,
 * alpha mode and clip. SetState has to run before the first Quad or Triangle after a Clear,
 * because both grow the last command.
 */
#include "platform/ui/draw_list.h"

#include <algorithm>
#include <cmath>

void UiDrawList::SetState(const Texture* texture, bool straightAlpha, const PixelBox& clip) {
    if (!commands.empty()) {
        UiDrawCommand& last = commands.back();
        if (last.texture == texture && last.straightAlpha == straightAlpha && last.clip == clip) return;
        // Nothing was drawn with this state yet, so the command is retargeted instead of leaving
        // an empty one behind.
        if (last.indexCount == 0) {
            last.texture = texture;
            last.straightAlpha = straightAlpha;
            last.clip = clip;
            return;
        }
    }
    commands.push_back(UiDrawCommand{texture, straightAlpha, clip, static_cast<uint32_t>(indices.size()), 0});
}

void UiDrawList::Quad(const glm::vec2 p[4], const glm::vec2 uv[4], uint32_t color) {
    const auto base = static_cast<uint32_t>(vertices.size());
    for (int i = 0; i < 4; ++i) vertices.push_back(UiVertex{p[i], uv[i], color});
    // With 8 vertices already stored, the quad becomes triangles 8, 9, 10 and 8, 10, 11.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    commands.back().indexCount += 6;
}

void UiDrawList::Triangle(const glm::vec2 p[3], const glm::vec2 uv[3], uint32_t color) {
    const auto base = static_cast<uint32_t>(vertices.size());
    for (int i = 0; i < 3; ++i) vertices.push_back(UiVertex{p[i], uv[i], color});
    for (uint32_t i : {0u, 1u, 2u}) indices.push_back(base + i);
    commands.back().indexCount += 3;
}

uint32_t UiDrawList::Pack(glm::vec4 c) {
    // Clamping keeps each channel inside its byte; half-transparent red (1, 0, 0, 0.5) packs to
    // 0x80000080.
    c = glm::clamp(c, glm::vec4(0), glm::vec4(1));
    const auto byte = [](float f) { return static_cast<uint32_t>(std::lround(f * 255.0f)); };
    return byte(c.r * c.a) | byte(c.g * c.a) << 8 | byte(c.b * c.a) << 16 | byte(c.a) << 24;
}
