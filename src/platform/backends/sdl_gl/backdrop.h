#pragma once

#include <vector>

// What a window wider than the game's area shows beside it: dark low-poly facets in the game's
// night colours, shaded towards the area's edges. The facets are real triangles, made again only
// when the window or the area changes, so a frame costs one draw of flat colours.
class Backdrop {
public:
    Backdrop();
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    // Fills the window of `width` x `height` pixels beside the area, a column from areaX, areaW wide.
    void Draw(int width, int height, int areaX, int areaW);

private:
    void Build(int width, int height, int areaX, int areaW);
    unsigned program = 0, vao = 0, vbo = 0;
    int windowUniform = -1;
    int builtFor[4] = {-1, -1, -1, -1};
    int vertexCount = 0;
};
