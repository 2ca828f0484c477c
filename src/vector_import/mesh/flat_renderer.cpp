/*
 * Rasterises one-triangle pieces into an RGBA image in software. FlatPictureSize settles the image
 * size, then each piece's corners are mapped to fixed-point pixel coordinates, wound clockwise,
 * and tested against the pixel centres in their box. Covered pixels are blended in list order, so
 * later pieces lie over earlier ones.
 */
#include "vector_import/mesh/flat_renderer.h"

#include <algorithm>
#include <cmath>

namespace Meshform {

namespace {

constexpr int SUBPIXEL_BITS = 8;
constexpr long long SUBPIXEL = 1LL << SUBPIXEL_BITS;

struct FixedPoint2 {
    long long x, y;
};

// Twice the signed area of a, b and the point: positive when the three run clockwise on screen,
// zero when the point is on the line. Integer arithmetic keeps the zero case exact, which the
// shared-edge rule depends on.
long long Edge(const FixedPoint2& a, const FixedPoint2& b, long long px, long long py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Top-left rule for triangles wound clockwise on screen (y down): a top edge runs to the right,
// a left edge runs upward.
bool IsTopLeft(const FixedPoint2& a, const FixedPoint2& b) { return (a.y == b.y && b.x > a.x) || b.y < a.y; }

// Source-over blending with straight alpha: colours are weighted by alpha, then divided by the
// resulting alpha. Red 255 at alpha 128 over opaque black gives red 128 at alpha 255.
void BlendOver(uint8_t* dst, const Color32& src) {
    const float sa = src.a / 255.0f, da = dst[3] / 255.0f;
    const float outA = sa + da * (1 - sa);
    // Both alphas are zero here, and the division below would be by zero.
    if (outA <= 0) return;
    const uint8_t s[3] = {src.r, src.g, src.b};
    for (int i = 0; i < 3; ++i) {
        const float value = (s[i] * sa + dst[i] * da * (1 - sa)) / outA;
        dst[i] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
    dst[3] = static_cast<uint8_t>(std::clamp(std::lround(outA * 255.0f), 0L, 255L));
}

}  // namespace

FlatSize FlatPictureSize(const Bounds& bounds, int width, int maxSide) {
    const glm::vec3 size = bounds.size();
    maxSide = std::max(1, maxSide);
    // Worked out in double: the aspect of a sliver times the width is far beyond an int.
    double w = std::max(1, width);
    // A box without width has no aspect to follow, so the picture is taken as square.
    const double aspect = size.x > 0 && size.y >= 0 ? static_cast<double>(size.y) / size.x : 1.0;
    double h = w * aspect;
    FlatSize out;
    const double longer = std::max(w, h);
    // With width 1000, aspect 10 and maxSide 8192, the height of 10000 is too long: the size
    // becomes 819 by 8192 and is marked reduced.
    if (longer > maxSide) {
        w = w * maxSide / longer;
        h = h * maxSide / longer;
        out.reduced = true;
    }
    out.width = std::clamp(static_cast<int>(std::lround(w)), 1, maxSide);
    out.height = std::clamp(static_cast<int>(std::lround(h)), 1, maxSide);
    return out;
}

RgbaImage RenderPiecesFlat(const std::vector<MeshObject>& pieces, const Bounds& bounds, int width, int maxSide) {
    RgbaImage image;
    const glm::vec3 size = bounds.size();
    const FlatSize chosen = FlatPictureSize(bounds, width, maxSide);
    image.width = chosen.width;
    image.height = chosen.height;
    image.reduced = chosen.reduced;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    // A flat box would divide by zero in the scales below, so the image stays fully transparent at
    // its chosen size.
    if (size.x <= 0 || size.y <= 0) return image;

    const double left = bounds.center.x - bounds.extents.x;
    const double top = bounds.center.y + bounds.extents.y;
    const double sx = image.width / static_cast<double>(size.x);
    const double sy = image.height / static_cast<double>(size.y);
    // Image y runs down while drawing y runs up, hence top - v.y. Corners snap to 1/256 of a
    // pixel, and equal corners of neighbouring pieces snap alike.
    const auto toImage = [&](const glm::vec3& v) {
        return FixedPoint2{std::llround((v.x - left) * sx * SUBPIXEL), std::llround((top - v.y) * sy * SUBPIXEL)};
    };

    for (const MeshObject& piece : pieces) {
        if (!piece.TriangleMesh || piece.TriangleMesh->vertices.size() < 3) continue;
        const Mesh& mesh = *piece.TriangleMesh;
        FixedPoint2 a = toImage(mesh.vertices[0]), b = toImage(mesh.vertices[1]), c = toImage(mesh.vertices[2]);
        long long area = Edge(a, b, c.x, c.y);
        if (area == 0) continue;
        // Swapping two corners reverses the winding, so inside means non-negative for all three
        // edges, as IsTopLeft also expects.
        if (area < 0) {
            std::swap(b, c);
            area = -area;
        }
        const Color32 color = mesh.colors.empty() ? Color32{0, 0, 0, 255} : mesh.colors[0];
        const long long minX = std::max(0LL, std::min({a.x, b.x, c.x}) / SUBPIXEL);
        const long long maxX = std::min<long long>(image.width - 1, std::max({a.x, b.x, c.x}) / SUBPIXEL);
        const long long minY = std::max(0LL, std::min({a.y, b.y, c.y}) / SUBPIXEL);
        const long long maxY = std::min<long long>(image.height - 1, std::max({a.y, b.y, c.y}) / SUBPIXEL);
        // Edge values are integers, so a bias of -1 rejects just the pixels lying exactly on an
        // edge that is neither top nor left. The neighbour sees a shared edge in the opposite
        // direction and takes them.
        const long long biasAB = IsTopLeft(a, b) ? 0 : -1;
        const long long biasBC = IsTopLeft(b, c) ? 0 : -1;
        const long long biasCA = IsTopLeft(c, a) ? 0 : -1;
        for (long long y = minY; y <= maxY; ++y) {
            // Coverage is sampled at the pixel's centre: pixel 2 is tested at 2 * 256 + 128 = 640.
            const long long py = y * SUBPIXEL + SUBPIXEL / 2;
            for (long long x = minX; x <= maxX; ++x) {
                const long long px = x * SUBPIXEL + SUBPIXEL / 2;
                if (Edge(a, b, px, py) + biasAB < 0 || Edge(b, c, px, py) + biasBC < 0 ||
                    Edge(c, a, px, py) + biasCA < 0) {
                    continue;
                }
                BlendOver(&image.pixels[(static_cast<size_t>(y) * image.width + x) * 4], color);
            }
        }
    }
    return image;
}

}  // namespace Meshform
