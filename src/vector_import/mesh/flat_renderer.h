#pragma once

#include <cstdint>
#include <vector>

#include "vector_import/mesh/mesh.h"

namespace Meshform {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel, straight alpha
};

// Draws the pieces flat, as the solved picture shows them: y up, the drawing's box (`bounds`, in
// the pieces' units) filling the image, a transparent background. Triangles that share an edge
// never both cover a pixel on it, so seams do not blend twice.
RgbaImage RenderPiecesFlat(const std::vector<MeshObject>& pieces, const Bounds& bounds, int width);

}  // namespace Meshform
