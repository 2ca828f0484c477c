/*
 * Runs small SVG snippets through the importer and checks the triangles and vertex colours that
 * come out. Tests pass markup to Triangulate, which wraps it in an svg element, triangulates the
 * document and checks the buffer layout; Area and Triangles then measure the result. Expected
 * areas are worked out by hand from the shapes, so they pin down fill rules, strokes and clipping
 * without fixing which diagonals are chosen. WalkLimits drives the document itself, because it
 * needs the text of the exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "import_fixtures.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/triangulation/cascade_context.h"

using namespace Meshform;

namespace {

MeshBuffers Triangulate(const std::string& body) {
    auto importer = ImportSvg("<svg>" + body + "</svg>");
    MeshBuffers mesh;
    importer->document->Triangulate(std::make_shared<ImportSettings>(), mesh);
    // Triangles share no vertices: three vertices each, one colour per vertex, and indices that
    // just count up. Area and Triangles rely on this when they find triangle t at 3 * t.
    EXPECT_EQ(mesh.meshVertices.size() % 3, 0u);
    EXPECT_EQ(mesh.meshVertexColors.size(), mesh.meshVertices.size());
    EXPECT_EQ(mesh.meshTriangles.size(), mesh.meshVertices.size());
    for (size_t i = 0; i < mesh.meshTriangles.size(); ++i) EXPECT_EQ(mesh.meshTriangles[i], static_cast<int>(i));
    return mesh;
}

// Area of triangles [first, last) in user units; the y flip makes every triangle clockwise.
double Area(const MeshBuffers& mesh, size_t first = 0, size_t last = SIZE_MAX) {
    double area = 0;
    // Clamping lets the default SIZE_MAX mean "to the end" and keeps the loop inside the buffer.
    last = std::min(last, mesh.meshVertices.size() / 3);
    for (size_t t = first; t < last; ++t) {
        const glm::vec3 &a = mesh.meshVertices[3 * t], &b = mesh.meshVertices[3 * t + 1],
                        &c = mesh.meshVertices[3 * t + 2];
        // Twice the signed area: (0,0), (10,0), (0,-10) gives 10 * -10 - 0 = -100, which adds 50
        // to the sum.
        const double cross = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        EXPECT_LT(cross, 0) << "triangle " << t << " is not clockwise after the flip";
        area += -cross / 2;
    }
    return area;
}

size_t Triangles(const MeshBuffers& mesh) { return mesh.meshVertices.size() / 3; }

class ShapeTriangulationTest : public ::testing::Test {
protected:
    ScopedImportLogLevel quiet{LogLevel::CRITICALS};
};

TEST_F(ShapeTriangulationTest, TheTriangleExample) {
    const MeshBuffers mesh = Triangulate("<polygon points='0,0 10,0 0,10' fill='#336699'/>");
    ASSERT_EQ(mesh.meshVertices.size(), 3u);
    EXPECT_EQ(mesh.meshVertices[0], glm::vec3(0, 0, 0));
    EXPECT_EQ(mesh.meshVertices[1], glm::vec3(10, 0, 0));
    EXPECT_EQ(mesh.meshVertices[2], glm::vec3(0, -10, 0));
    // 0x33, 0x66 and 0x99 are 51, 102 and 153 of 255.
    for (const Color& c : mesh.meshVertexColors) EXPECT_EQ(c, (Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(ShapeTriangulationTest, ColoursAndOpacities) {
    const MeshBuffers faded =
        Triangulate("<polygon points='0,0 10,0 0,10' fill='#336699' opacity='0.5' fill-opacity='0.5'/>");
    EXPECT_FLOAT_EQ(faded.meshVertexColors.at(0).a, 0.25f);
    // The colour's own alpha is not used; group opacities multiply down.
    const MeshBuffers grouped = Triangulate(
        "<g opacity='0.5'><polygon points='0,0 10,0 0,10' fill='#33669900' opacity='0.5' fill-opacity='0.8'/></g>");
    // 0.5 from the group, 0.5 from the shape and 0.8 from its fill make 0.2; counting the colour's
    // 00 alpha would give 0.
    EXPECT_FLOAT_EQ(grouped.meshVertexColors.at(0).a, 0.2f);
    const MeshBuffers inherited = Triangulate("<g fill='#ff0000'><polygon points='0,0 10,0 0,10'/></g>");
    EXPECT_EQ(inherited.meshVertexColors.at(0), (Color{1, 0, 0, 1}));
    EXPECT_EQ(Triangles(Triangulate("<polygon points='0,0 10,0 0,10' fill='none'/>")), 0u);
}

TEST_F(ShapeTriangulationTest, FillThenStroke) {
    const MeshBuffers mesh =
        Triangulate("<rect width='10' height='10' fill='#00ff00' stroke='#0000ff' stroke-width='2'/>");
    // The fill takes 2 triangles. The stroke is a ring with 4 outer and 4 inner corners, so 8 + 2
    // - 2 = 8. The ranges below depend on the fill coming first.
    ASSERT_EQ(Triangles(mesh), 2u + 8u);
    EXPECT_NEAR(Area(mesh, 0, 2), 100, 1e-6);
    EXPECT_NEAR(Area(mesh, 2), 12 * 12 - 8 * 8, 1e-6);  // half a width inside, half outside
    EXPECT_EQ(mesh.meshVertexColors.front(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(mesh.meshVertexColors.back(), (Color{0, 0, 1, 1}));
    // The stroke is scaled with its shape.
    const MeshBuffers scaled =
        Triangulate("<rect width='10' height='10' fill='none' stroke='#000' stroke-width='2' transform='scale(2)'/>");
    EXPECT_NEAR(Area(scaled), 4 * 80, 1e-3);
}

TEST_F(ShapeTriangulationTest, OpenContours) {
    // A polyline is filled as a closed ring and stroked with butt ends and a miter join.
    const MeshBuffers polyline =
        Triangulate("<polyline points='0,0 10,0 10,10' fill='#f00' stroke='#00f' stroke-width='2'/>");
    double fill = 0, stroke = 0;
    for (size_t t = 0; t < Triangles(polyline); ++t) {
        (polyline.meshVertexColors[3 * t].r == 1 ? fill : stroke) += Area(polyline, t, t + 1);
    }
    // Closing the ring from (10,10) to (0,0) leaves half of a 10 by 10 square.
    EXPECT_NEAR(fill, 50, 1e-6);
    // The first leg runs to x = 11 with the miter corner and is 2 high; the second is 2 wide and
    // adds y from 1 to 10.
    EXPECT_NEAR(stroke, 11 * 2 + 2 * 9, 1e-3);
    // A line is only ever stroked; without a stroke it draws nothing.
    EXPECT_NEAR(Area(Triangulate("<line x2='10' stroke='#000' stroke-width='2'/>")), 20, 1e-3);
    EXPECT_EQ(Triangles(Triangulate("<line x2='10' fill='#000'/>")), 0u);
}

TEST_F(ShapeTriangulationTest, FillRulesAndHoles) {
    // Two 20 by 20 squares share a 10 by 10 corner. Even-odd drops it from both, 800 - 200 = 600;
    // the default rule counts it once, 800 - 100 = 700.
    const char* overlapping = "M0 0 H20 V20 H0 Z M10 10 H30 V30 H10 Z";
    EXPECT_NEAR(Area(Triangulate(std::string("<path fill-rule='evenodd' d='") + overlapping + "'/>")), 600, 1e-6);
    EXPECT_NEAR(Area(Triangulate(std::string("<path d='") + overlapping + "'/>")), 700, 1e-6);

    // The first inner square runs against the outer one, so the default rule leaves a hole; the
    // second runs the same way and needs even-odd.
    for (const char* donut : {"<path d='M0 0 H100 V100 H0 Z M25 25 V75 H75 V25 Z'/>",
                              "<path fill-rule='evenodd' d='M0 0 H100 V100 H0 Z M25 25 H75 V75 H25 Z'/>"}) {
        SCOPED_TRACE(donut);
        const MeshBuffers mesh = Triangulate(donut);
        EXPECT_NEAR(Area(mesh), 7500, 1e-6);
        EXPECT_EQ(Triangles(mesh), 8u);  // 8 points, one hole
        for (const glm::vec3& v : mesh.meshVertices) {
            EXPECT_FALSE(v.x > 25 && v.x < 75 && -v.y > 25 && -v.y < 75) << "a vertex inside the hole";
        }
    }
}

TEST_F(ShapeTriangulationTest, ClipPaths) {
    const std::string circle = "<defs><clipPath id='c'><circle cx='5' cy='5' r='5'/></clipPath></defs>";
    const MeshBuffers clipped = Triangulate(circle + "<rect width='10' height='10' clip-path='url(#c)'/>");
    const double clippedArea = Area(clipped);
    EXPECT_GT(clippedArea, 70);
    // The flattened circle must stay inside the true one, whose area is about 78.54.
    EXPECT_LT(clippedArea, M_PI * 25);
    for (const glm::vec3& v : clipped.meshVertices) EXPECT_LE(std::hypot(v.x - 5, -v.y - 5), 5.001);

    // The clip shapes move with the element that uses them.
    const MeshBuffers moved =
        Triangulate(circle + "<g transform='translate(100,0)'><rect width='10' height='10' clip-path='url(#c)'/></g>");
    // A clip left at the origin would miss the rectangle, which now spans x from 100 to 110, and
    // the area would be 0.
    EXPECT_NEAR(Area(moved), clippedArea, 1e-3);
    for (const glm::vec3& v : moved.meshVertices) EXPECT_GE(v.x, 99.999);

    // A group's clip and its child's clip intersect.
    const MeshBuffers nested = Triangulate(
        "<defs><clipPath id='left'><rect width='5' height='10'/></clipPath>"
        "<clipPath id='top'><rect width='10' height='4'/></clipPath></defs>"
        "<g clip-path='url(#left)'><rect width='10' height='10' clip-path='url(#top)'/></g>");
    // One clip keeps x up to 5, the other y up to 4.
    EXPECT_NEAR(Area(nested), 20, 1e-6);

    // A missing id or one naming another kind of element draws the shape unclipped.
    EXPECT_NEAR(Area(Triangulate("<rect width='10' height='10' clip-path='url(#nothing)'/>")), 100, 1e-6);
    // The rectangle named by the id is drawn too, so 1 + 100.
    EXPECT_NEAR(
        Area(Triangulate("<rect id='r' width='1' height='1'/><rect width='10' height='10' clip-path='url(#r)'/>")), 101,
        1e-6);
    // Overlapping shapes of one clip path cancel where an even number overlap.
    const MeshBuffers cancel = Triangulate(
        "<clipPath id='two'><rect width='6' height='10'/><rect x='4' width='6' height='10'/></clipPath>"
        "<rect width='10' height='10' clip-path='url(#two)'/>");
    // The clip shapes overlap for x from 4 to 6, which leaves 8 of the 10 columns.
    EXPECT_NEAR(Area(cancel), 80, 1e-6);
}

TEST_F(ShapeTriangulationTest, SliversAreDropped) {
    // Points closer than 1.415 fixed-point units (1/8192 each) clean away to nothing.
    EXPECT_EQ(Triangles(Triangulate("<polygon points='0,0 0.00015,0 0,0.00015'/>")), 0u);
    // The fixture's level lets only critical messages through, so it is raised here for the
    // capture to see warnings and errors.
    ScopedImportLogLevel warnings(LogLevel::ERRORS_AND_WARNINGS);
    LogCapture log;
    // 0.00015 is about 1.2 fixed-point units, under the limit. The path has no d attribute and so
    // no contour. Both failures are logged, not thrown.
    Triangulate("<polygon id='s' points='0,0 0.00015,0 0,0.00015'/><path id='p'/>");
    EXPECT_TRUE(log.Contains(Log::Severity::Warning, "Building subject polygon failed. Skipping."));
    EXPECT_TRUE(log.Contains(Log::Severity::Error, "Triangulating shape (ID: s) fill failed"));
    EXPECT_TRUE(log.Contains(Log::Severity::Error, "Shape (ID: p) contour building failed"));
}

TEST_F(ShapeTriangulationTest, UseDrawsItsTargetUnderItsOwnContext) {
    const MeshBuffers mesh = Triangulate(
        "<defs><polygon id='t' points='0,0 10,0 0,10'/></defs>"
        "<use xlink:href='#t' fill='#f00'/><use xlink:href='#t' x='20' fill='#00f'/>");
    // The polygon inside defs draws nothing by itself; each use draws it once and supplies the
    // fill it lacks.
    ASSERT_EQ(Triangles(mesh), 2u);
    EXPECT_EQ(mesh.meshVertexColors[0], (Color{1, 0, 0, 1}));
    EXPECT_EQ(mesh.meshVertexColors[3], (Color{0, 0, 1, 1}));
    EXPECT_EQ(mesh.meshVertices[3].x, 20);
}

TEST_F(ShapeTriangulationTest, WalkLimits) {
    // Gives the exception text, or an empty string when the run completes, so a missing failure
    // shows up as a mismatch.
    const auto failure = [](const std::string& body) -> std::string {
        auto importer = ImportSvg("<svg>" + body + "</svg>");
        MeshBuffers mesh;
        try {
            importer->document->Triangulate(std::make_shared<ImportSettings>(), mesh);
        } catch (const ImportException& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(failure("<g id='a'><use xlink:href='#a'/></g>"),
              "The use element refers to itself. Document may be malformed.");
    EXPECT_EQ(
        failure(
            "<clipPath id='c'><rect width='1' height='1' clip-path='url(#c)'/></clipPath><rect clip-path='url(#c)'/>"),
        "The clip path 'c' refers to itself. Document may be malformed.");
    // A chain of uses deeper than the walk allows.
    std::string chain = "<defs><rect id='u0' width='1' height='1'/>";
    // The chain has no cycle, so it is the depth limit that has to stop it, not the self-reference
    // check.
    for (int i = 1; i <= 1200; ++i)
        chain += "<use id='u" + std::to_string(i) + "' xlink:href='#u" + std::to_string(i - 1) + "'/>";
    chain += "</defs><use xlink:href='#u1200'/>";
    EXPECT_NE(failure(chain).find("nested more than 1000 levels deep"), std::string::npos);
    // Each use repeating the previous group twice: 2^30 visits (of shapes that draw nothing).
    std::string bomb = "<g id='b0'><rect width='1' height='1' fill='none'/></g>";
    // Thirty doublings stay far below the depth limit, so only a cap on the total number of visits
    // can end this walk.
    for (int i = 1; i <= 30; ++i) {
        bomb += "<g id='b" + std::to_string(i) + "'><use xlink:href='#b" + std::to_string(i - 1) +
                "'/><use xlink:href='#b" + std::to_string(i - 1) + "'/></g>";
    }
    EXPECT_NE(failure(bomb).find("expands to more than"), std::string::npos);
    // A clip shape that can't be built stops the whole document with an exception, while the same
    // empty path drawn as a shape is only logged.
    EXPECT_EQ(failure("<clipPath id='c'><path/></clipPath><rect width='1' height='1' clip-path='url(#c)'/>"),
              "Building shape stencil failed");
}

}  // namespace
