// Shapes that real icon sets and hostile pictures throw at the triangulation: every piece Clipper
// hands over must come out, and what cannot be held must be refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "import_fixtures.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/shapes/graphical_element.h"
#include "vector_import/triangulation/cascade_context.h"
#include "vector_import/triangulation/triangulation_utility.h"

using namespace Meshform;

namespace {

struct Outcome {
    MeshBuffers mesh;
    std::string failure;  // the import's message, empty when the walk finished
};

Outcome Triangulate(const std::string& body) {
    auto importer = ImportSvg("<svg>" + body + "</svg>");
    Outcome outcome;
    try {
        importer->document->Triangulate(std::make_shared<ImportSettings>(), outcome.mesh);
    } catch (const ImportException& e) {
        outcome.failure = e.what();
    }
    return outcome;
}

double TriangleArea(const MeshBuffers& mesh) {
    double area = 0;
    for (size_t t = 0; t + 2 < mesh.meshVertices.size(); t += 3) {
        const glm::vec3 &a = mesh.meshVertices[t], &b = mesh.meshVertices[t + 1], &c = mesh.meshVertices[t + 2];
        const double cross = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
        EXPECT_LT(cross, 0) << "triangle " << t / 3 << " is flat or turned over";
        area += -cross / 2;
    }
    return area;
}

// The area the clipper gives the first shape's fill (outer rings minus holes), in user units.
double ClippedFillArea(const std::string& body) {
    auto importer = ImportSvg("<svg>" + body + "</svg>");
    GraphicalElement* shape = importer->document->rootElement->children.at(0)->AsShape();
    const ImportSettings options;
    EXPECT_TRUE(shape->BuildCountour(options));
    const bool evenOdd = body.find("evenodd") != std::string::npos;
    PolyTreePtr tree;
    EXPECT_TRUE(TriangulationUtility::ClipFill(shape->Work().contourPaths,
                                               evenOdd ? FillRule::EvenOdd : FillRule::NonZero, tree));
    double area = 0;
    for (const ClipperLib::PolyNode* node = tree->GetFirst(); node; node = node->GetNext()) {
        area += ClipperLib::Area(node->Contour);
    }
    return std::fabs(area) / (8192.0 * 8192.0);
}

class HostileShapesTest : public ::testing::Test {
protected:
    ScopedImportLogLevel quiet{LogLevel::CRITICALS};
};

TEST_F(HostileShapesTest, FilledIconShapesKeepEveryPiece) {
    struct Case {
        const char* name;
        const char* body;
        size_t pieces;
    };
    const Case cases[] = {
        // The last side ends 0.001 left of the start, across the first curve's start: the clipper
        // hands over a sliver first, then the star.
        {"curved star with a seam",
         "<path d='M4 15.2c-.4.2-.8-.15-.75-.6l.8-4.7L.2 6.8c-.3-.3-.15-.9.3-.95l4.9-.7L7.5.8c.2-.4.75-.4.95 0l2.2 "
         "4.3 4.9.7c.45.06.6.64.3.95l-3.5 3.35.8 4.7c.08.45-.36.8-.75.6L8 13.2 3.999 15.2z'/>",
         18},
        // A rune cut out of a rounded badge whose outline closes 0.001 short of its start.
        {"rune in a badge",
         "<path fill-rule='evenodd' d='M8 16c3.5 0 6-1.6 6-8 0-6.3-2.5-8-6-8S2 1.7 2 8c0 6.3 2.5 8 6.001 8ZM7.2 "
         "1.5v5L5 4.3l-.8.8L7 8l-2.8 2.9.8.8 2.2-2.2v5l4-4L8.4 8l2.8-2.5zm1.2 2.5 1.3 1.3-1.3 1.3zm0 8 1.3-1.3-1.3-1.3z'/>",
         30},
        // Spikes three to eight grid units wide, just over the cleaning distance.
        {"logo with thin spikes",
         "<path d='M10 2l.0004 6 .0004-6 1 6 5-4-4 5 6 .0006-6 .0006 4 5-5-4-1 6-.0008-6-1 6-5 4 4-5-6-.0006 6-.0006-4-5 "
         "5 4z'/>",
         17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Triangulate(c.body);
        EXPECT_EQ(outcome.failure, "");
        EXPECT_EQ(outcome.mesh.meshVertices.size(), 3 * c.pieces);
        // Cleaning moves nothing by more than 1.415 grid units: the area stays the clipper's.
        const double expected = ClippedFillArea(c.body);
        EXPECT_NEAR(TriangleArea(outcome.mesh), expected, expected * 1e-4);
    }
}

TEST_F(HostileShapesTest, SliverFirstDoesNotDropTheRest) {
    // A lone sliver still fails its fill (and says so); next to a real piece it is dropped alone.
    ScopedImportLogLevel warnings(LogLevel::ERRORS_AND_WARNINGS);
    LogCapture log;
    const Outcome outcome =
        Triangulate("<path id='s' d='M0 0h.00015L0 .00015zM10 10h10v10z' stroke='#000' stroke-width='1'/>");
    EXPECT_TRUE(log.Contains(Log::Severity::Warning, "Building subject polygon failed. Skipping."));
    EXPECT_FALSE(log.Contains(Log::Severity::Error, "fill failed"));
    // The fill's triangle and then the stroke, which a failed fill would have skipped.
    EXPECT_GT(outcome.mesh.meshVertices.size(), 3u);
    EXPECT_EQ(outcome.mesh.meshVertices[0], glm::vec3(10, -10, 0));
}

TEST_F(HostileShapesTest, HoleTouchingAnySideOfTheOuterRing) {
    // A 100 x 100 square less a triangle whose tip touches one side (or a corner).
    struct Case {
        const char* hole;
        size_t pieces;
        double area;
    };
    const Case cases[] = {
        {"M100 50L50 30L50 70Z", 6, 9000}, {"M0 50L50 30L50 70Z", 6, 9000},   {"M50 0L30 50L70 50Z", 6, 9000},
        {"M50 100L30 50L70 50Z", 6, 9000}, {"M100 0L60 40L60 20Z", 5, 9600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hole);
        const Outcome outcome =
            Triangulate(std::string("<path fill-rule='evenodd' d='M0 0H100V100H0Z ") + c.hole + "'/>");
        EXPECT_EQ(outcome.failure, "");
        EXPECT_EQ(outcome.mesh.meshVertices.size(), 3 * c.pieces);
        EXPECT_NEAR(TriangleArea(outcome.mesh), c.area, 1e-6);
    }
}

TEST_F(HostileShapesTest, CoordinatesBeyondTheGridAreRefused) {
    const std::string square = "fill-rule='evenodd' d='M0 0H10V10H0Z M3 3V7H7V3Z'";
    struct Case {
        std::string body;
        bool refused;
    };
    const Case cases[] = {
        {"<path transform='scale(1e14)' " + square + "/>", true},
        {"<path transform='scale(1e15)' " + square + "/>", true},
        {"<g transform='translate(1e12 0)'><path " + square + "/></g>", true},
        {"<rect width='1e12' height='1'/>", true},
        {"<polygon transform='scale(1e11)' points='0,0 1,0 0,1'/>", true},
        {"<clipPath id='c'><rect width='1e13' height='1e13'/></clipPath><rect width='5' height='5' "
         "clip-path='url(#c)'/>",
         true},
        // Large but held: the hole stays.
        {"<path transform='scale(1e8)' " + square + "/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Outcome outcome = Triangulate(c.body);
        if (c.refused) {
            EXPECT_EQ(outcome.failure.rfind("Coordinates too large", 0), 0u) << outcome.failure;
        } else {
            EXPECT_EQ(outcome.failure, "");
            EXPECT_EQ(outcome.mesh.meshVertices.size(), 3u * 8);
            EXPECT_NEAR(TriangleArea(outcome.mesh), 84e16, 84e16 * 1e-6);
        }
    }
}

TEST_F(HostileShapesTest, VertexLimitStopsTheTriangulation) {
    // A ring of 30,000 corners (wide enough that cleaning keeps them) would make 29,998 triangles;
    // the walk stops just past the limit.
    std::string points;
    for (int i = 0; i < 30000; ++i) {
        const double a = i * 2 * M_PI / 30000;
        points += std::to_string(1e5 * std::cos(a)) + "," + std::to_string(1e5 * std::sin(a)) + " ";
    }
    const Outcome outcome = Triangulate("<polygon points='" + points + "'/><rect width='5' height='5'/>");
    EXPECT_TRUE(outcome.mesh.Full());
    EXPECT_LE(outcome.mesh.meshVertices.size(), MAX_MESH_VERTICES + 6);
}

}  // namespace
