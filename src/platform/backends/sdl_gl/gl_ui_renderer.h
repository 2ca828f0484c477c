#pragma once

#include <unordered_map>

#include "platform/ui/draw_list.h"

// Draws the UI's draw list over the 3-D scene: one vertex and one index buffer a frame, one draw
// call per command with its scissor. Atlas pages upload the rows that changed; other textures
// (raw images) upload on first use and are dropped when no command has used them for a while.
class GlUiRenderer {
public:
    GlUiRenderer();
    ~GlUiRenderer();
    GlUiRenderer(const GlUiRenderer&) = delete;
    GlUiRenderer& operator=(const GlUiRenderer&) = delete;

    // Lays the UI out, builds its draw list and draws it into a `width` x `height` area whose
    // bottom-left corner lies at (x, y) of the window.
    void Render(int width, int height, int x = 0, int y = 0);
    int drawCalls = 0;
    const UiDrawList& list() const { return drawList; }

private:
    struct Upload {
        unsigned id = 0;
        unsigned long long revision = 0;
        const void* pixels = nullptr;
        int width = 0, height = 0;
        long long lastUsed = 0;
    };
    unsigned TextureFor(const Texture* texture);

    UiDrawList drawList;
    unsigned program = 0, vao = 0, vbo = 0, ibo = 0;
    int screenUniform = -1, straightUniform = -1;
    size_t vboBytes = 0, iboBytes = 0;
    long long frame = 0;
    std::unordered_map<const Texture*, Upload> uploads;
};
