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
