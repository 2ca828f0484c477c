#pragma once

#include <cstdint>
#include <vector>

#include "vector_import/mesh/mesh.h"

namespace Meshform {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel, straight alpha
    // True when the picture was drawn smaller than asked, to keep its longer side within bounds.
    bool reduced = false;
};

// The longest side a flat picture is drawn at. A drawing may be 100,000 times taller than wide;
// its picture must still fit in memory and in a texture.
constexpr int MAX_FLAT_SIDE = 8192;

struct FlatSize {
    int width = 1;
    int height = 1;
    bool reduced = false;
};

// The size of the flat picture of a drawing with these bounds, asked for `width` pixels wide: the
// height follows the drawing's aspect, and when the longer side would pass `maxSide` both sides
// shrink in proportion until it fits (neither below one pixel).
FlatSize FlatPictureSize(const Bounds& bounds, int width, int maxSide = MAX_FLAT_SIDE);

// Draws the pieces flat, as the solved picture shows them: y up, the drawing's box (`bounds`, in
// the pieces' units) filling the image, a transparent background. Triangles that share an edge
// never both cover a pixel on it, so seams do not blend twice. The size is FlatPictureSize's.
RgbaImage RenderPiecesFlat(const std::vector<MeshObject>& pieces, const Bounds& bounds, int width,
                           int maxSide = MAX_FLAT_SIDE);

}  // namespace Meshform
