#pragma once

// What a window wider than the game's area shows beside it: dark low-poly facets in the game's
// night colours, shaded towards the area's edges, drawn by one shader (no picture to ship or scale).
class Backdrop {
public:
    Backdrop();
    ~Backdrop();
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;

    // Fills the whole window of `width` x `height` pixels; the area (x, y, w, h) is drawn over later.
    void Draw(int width, int height, int areaX, int areaY, int areaW, int areaH);

private:
    unsigned program = 0, vao = 0;
    int windowUniform = -1, areaUniform = -1;
};
