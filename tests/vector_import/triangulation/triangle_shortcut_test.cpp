/*
 * Triangulates the same random SVG pictures with the triangle fill shortcut on and off and demands
 * identical output. RandomPicture writes three-cornered shapes with a fill and no stroke,
 * TriangulateWith runs the markup under one setting of a static switch, and the test compares the
 * two sets of buffers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "import_fixtures.h"
#include "vector_import/shapes/graphical_element.h"
#include "vector_import/triangulation/cascade_context.h"

using namespace Meshform;

namespace {

MeshBuffers TriangulateWith(const std::string& svg, bool shortcut) {
    // The switch is shared by the whole process, so its old value is kept and put back after the
    // run.
    const bool saved = GraphicalElement::triangleFillShortcut;
    GraphicalElement::triangleFillShortcut = shortcut;
    auto importer = ImportSvg(svg);
    MeshBuffers mesh;
    importer->document->Triangulate(std::make_shared<ImportSettings>(), mesh);
    GraphicalElement::triangleFillShortcut = saved;
    return mesh;
}

// Random triangles of every size, from slivers near the cleaning distance to huge ones, written
// as polygons, polylines and paths, under random transforms and opacities.
std::string RandomPicture(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto number = [&](double scale) {
        char text[48];
        std::snprintf(text, sizeof text, "%.6g", (unit(random) * 2 - 1) * scale);
        return std::string(text);
    };
    std::string svg = "<svg><g transform='";
    const char* transforms[] = {
        "", "scale(3)", "rotate(33 5 5)", "skewX(20)", "translate(0.5 -7) scale(0.01)", "matrix(1 0.2 0.3 1 4 5)"};
    svg += transforms[random() % 6];
    svg += "'>";
    for (int i = 0; i < 60; ++i) {
        // At 8192 grid units per user unit, 0.0001 is under one unit before transforms, while 1e5
        // is about 819 million.
        const double scales[] = {0.0001, 0.0003, 0.001, 1, 100, 1e5};
        const double scale = scales[random() % 6];
        std::string x = number(100), y = number(100);
        std::string pts[3];
        for (auto& p : pts) p = number(scale) + "," + number(scale);
        if (random() % 8 == 0) pts[2] = pts[1];  // a degenerate corner
        // Values from 100000 to 899999 have six digits, so each reads as a full hex colour. The
        // opacity may be negative.
        const std::string fill =
            "fill='#" + std::to_string(100000 + random() % 800000) + "' fill-opacity='" + number(1) + "'";
        const std::string move = " transform='translate(" + x + " " + y + ")'";
        switch (random() % 4) {
            case 0:
                svg += "<polygon points='" + pts[0] + " " + pts[1] + " " + pts[2] + "' " + fill + move + "/>";
                break;
            case 1:
                svg += "<polyline points='" + pts[0] + " " + pts[1] + " " + pts[2] + "' " + fill + move + "/>";
                break;
            case 2: svg += "<path d='M" + pts[0] + " L" + pts[1] + " L" + pts[2] + " Z' " + fill + move + "/>"; break;
            // Without a closing Z the fill must close the contour itself; opacity also multiplies
            // with fill-opacity here.
            default:
                svg +=
                    "<path d='M" + pts[0] + " L" + pts[1] + " " + pts[2] + "' " + fill + " opacity='0.5'" + move + "/>";
                break;
        }
    }
    return svg + "</g></svg>";
}

TEST(TriangleShortcutTest, GivesExactlyTheGeneralPathsTrianglesAndColours) {
    ScopedImportLogLevel quiet(LogLevel::CRITICALS);
    // The fixed seed makes a failing picture come up again on the next run.
    std::mt19937 random(2024);
    size_t triangles = 0;
    for (int picture = 0; picture < 300; ++picture) {
        const std::string svg = RandomPicture(random);
        const MeshBuffers fast = TriangulateWith(svg, true);
        const MeshBuffers general = TriangulateWith(svg, false);
        // Compared exactly and in order, with no tolerance; the markup is printed so the picture
        // can be replayed.
        ASSERT_EQ(fast.meshVertices, general.meshVertices) << svg;
        ASSERT_EQ(fast.meshVertexColors, general.meshVertexColors) << svg;
        ASSERT_EQ(fast.meshTriangles, general.meshTriangles);
        triangles += fast.meshVertices.size() / 3;
    }
    // 300 pictures of 60 shapes give 18,000 candidates, of which slivers and degenerate ones may
    // yield nothing.
    EXPECT_GT(triangles, 5000u);  // the comparison must have had something to compare
}

}  // namespace
