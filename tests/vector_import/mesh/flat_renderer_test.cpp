#include <gtest/gtest.h>

#include <array>
#include <set>

#include "import_fixtures.h"
#include "vector_import/mesh/flat_renderer.h"
#include "vector_import/mesh/runtime_import.h"

using namespace Meshform;

namespace {

RgbaImage Render(const std::string& svg, int width) {
    ScopedImportLogLevel quiet(LogLevel::CRITICALS);
    std::shared_ptr<Mesh> mesh;
    std::optional<std::vector<MeshObject>> pieces;
    RuntimeImport::CreateMesh(svg, mesh, pieces);
    EXPECT_TRUE(pieces);
    return RenderPiecesFlat(pieces.value_or(std::vector<MeshObject>{}), mesh ? mesh->bounds : Bounds{}, width);
}

std::array<int, 4> Pixel(const RgbaImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(FlatRendererTest, DrawsTheSolvedPictureYUpAndFillingTheImage) {
    // Red on top (small SVG y), blue below; the drawing is twice as wide as high.
    const RgbaImage image = Render(
        "<svg><rect width='100' height='25' fill='#ff0000'/><rect y='25' width='100' height='25' "
        "fill='#0000ff'/></svg>",
        64);
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 32);
    EXPECT_EQ(Pixel(image, 0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(image, 63, 15), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(image, 0, 16), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(image, 63, 31), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(FlatRendererTest, SeamsAreCoveredExactlyOnceAndTheBackgroundIsTransparent) {
    // A half-transparent square made of two triangles: blending twice on the diagonal would show.
    const RgbaImage image = Render(
        "<svg><rect width='10' height='10' fill='#00ff00' fill-opacity='0.5'/>"
        "<polygon points='20,0 30,0 20,10' fill='#000'/></svg>",
        90);
    std::set<std::array<int, 4>> inside;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < 30; ++x) inside.insert(Pixel(image, x, y));
    }
    EXPECT_EQ(inside, (std::set<std::array<int, 4>>{{0, 255, 0, 127}}));
    EXPECT_EQ(Pixel(image, 45, 5)[3], 0);   // between the shapes
    EXPECT_EQ(Pixel(image, 85, 28)[3], 0);  // below the black triangle's diagonal
    EXPECT_EQ(Pixel(image, 62, 2), (std::array<int, 4>{0, 0, 0, 255}));
}

}  // namespace

// However tall or wide the drawing, its flat picture keeps the asked width unless the longer side
// would pass the bound; then both sides shrink and the image says so.
TEST(FlatRendererTest, TheLongerSideIsBounded) {
    const struct {
        const char* caption;
        glm::vec3 size;
        int width, maxSide;
        int expectWidth, expectHeight;
        bool reduced;
    } cases[] = {
        {"square", {10, 10, 0}, 512, MAX_FLAT_SIDE, 512, 512, false},
        {"twice as tall", {10, 20, 0}, 512, MAX_FLAT_SIDE, 512, 1024, false},
        {"exactly at the bound", {1, 16, 0}, 512, MAX_FLAT_SIDE, 512, 8192, false},
        {"1 by 1000", {1, 1000, 0}, 512, MAX_FLAT_SIDE, 8, 8192, true},
        {"1 by 100000", {1, 100000, 0}, 512, MAX_FLAT_SIDE, 1, 8192, true},
        {"a sliver 1e30 tall", {1, 1e30f, 0}, 512, MAX_FLAT_SIDE, 1, 8192, true},
        {"wide, asked wider than the bound", {4, 1, 0}, 400, 100, 100, 25, true},
        {"a point", {0, 0, 0}, 64, MAX_FLAT_SIDE, 64, 64, false},
        {"no width asked", {10, 10, 0}, 0, MAX_FLAT_SIDE, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        Bounds bounds;
        bounds.extents = c.size * 0.5f;
        const FlatSize size = FlatPictureSize(bounds, c.width, c.maxSide);
        EXPECT_EQ(size.width, c.expectWidth);
        EXPECT_EQ(size.height, c.expectHeight);
        EXPECT_EQ(size.reduced, c.reduced);
    }

    // The tall triangle that once asked for a 512 x 51,200,000 image: drawn 1 x 8192, filled down its
    // wide end and empty at the tip.
    const RgbaImage tall = Render("<svg><polygon points='0,0 1,0 0,100000' fill='#00ff00'/></svg>", 512);
    ASSERT_EQ(tall.width, 1);
    ASSERT_EQ(tall.height, MAX_FLAT_SIDE);
    EXPECT_TRUE(tall.reduced);
    EXPECT_EQ(tall.pixels.size(), size_t{4} * MAX_FLAT_SIDE);
    EXPECT_EQ(Pixel(tall, 0, 0), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(tall, 0, MAX_FLAT_SIDE - 1)[3], 0);
}
