// Shapes that real icon sets and hostile pictures throw at the triangulation: every piece Clipper
// hands over must come out, and what cannot be held must be refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "hostile_pictures.h"
#include "import_fixtures.h"
#include "vector_import/mesh/import_digest.h"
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
         "1.5v5L5 4.3l-.8.8L7 8l-2.8 2.9.8.8 2.2-2.2v5l4-4L8.4 8l2.8-2.5zm1.2 2.5 1.3 1.3-1.3 1.3zm0 8 "
         "1.3-1.3-1.3-1.3z'/>",
         30},
        // Spikes three to eight grid units wide, just over the cleaning distance.
        {"logo with thin spikes",
         "<path d='M10 2l.0004 6 .0004-6 1 6 5-4-4 5 6 .0006-6 .0006 4 5-5-4-1 6-.0008-6-1 6-5 4 4-5-6-.0006 "
         "6-.0006-4-5 5 4z'/>",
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
        {"M100 50L50 30L50 70Z", 6, 9000}, {"M0 50L50 30L50 70Z", 6, 9000},  {"M50 0L30 50L70 50Z", 6, 9000},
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
        // Large but held: the hole stays. Near the edge of the range the triangulator's products come
        // within a few bits of 128 (under the sanitizers this checks that none overflows).
        {"<path transform='scale(1e8)' " + square + "/>", false},
        {"<path transform='scale(3e9)' " + square + "/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Outcome outcome = Triangulate(c.body);
        if (c.refused) {
            EXPECT_EQ(outcome.failure.rfind("Coordinates too large", 0), 0u) << outcome.failure;
        } else {
            EXPECT_EQ(outcome.failure, "");
            EXPECT_EQ(outcome.mesh.meshVertices.size(), 3u * 8);
            const double scale = c.body.find("3e9") != std::string::npos ? 3e9 : 1e8;
            EXPECT_NEAR(TriangleArea(outcome.mesh), 84 * scale * scale, 84 * scale * scale * 1e-6);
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

// Puts the fast union (no strictly simple pass) in force from `points` on, for one scope; by
// default a result not proven the pass's own is made again with the pass.
class ScopedFastSimpleFrom {
public:
    explicit ScopedFastSimpleFrom(size_t points, bool strictWhenUnproven = true)
        : saved(TriangulationUtility::fastSimpleFrom), savedStrict(TriangulationUtility::strictWhenUnproven) {
        TriangulationUtility::fastSimpleFrom = points;
        TriangulationUtility::strictWhenUnproven = strictWhenUnproven;
    }
    ~ScopedFastSimpleFrom() {
        TriangulationUtility::fastSimpleFrom = saved;
        TriangulationUtility::strictWhenUnproven = savedStrict;
    }

private:
    size_t saved;
    bool savedStrict;
};

MeshBuffers TriangulateWith(size_t fastFrom, const std::string& body, bool strictWhenUnproven = true) {
    ScopedFastSimpleFrom fast(fastFrom, strictWhenUnproven);
    Outcome outcome = Triangulate(body);
    EXPECT_EQ(outcome.failure, "");
    return outcome.mesh;
}

std::string StarPoints(std::mt19937& random, double cx, double cy, double r, int n, double inner = 0.85) {
    std::uniform_real_distribution<double> radius(inner * r, r), jitter(0.0, 0.8);
    std::string points;
    for (int i = 0; i < n; ++i) {
        const double a = (i + jitter(random)) * 2 * M_PI / n, d = radius(random);
        points += std::to_string(cx + d * std::cos(a)) + "," + std::to_string(cy + d * std::sin(a)) + " ";
    }
    return points;
}

// Corners well clear of other sides: the check lets the pass be skipped, with the same triangles.
TEST_F(HostileShapesTest, FastUnionGivesTheSameTrianglesWhereNothingComesClose) {
    std::mt19937 random(2024);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::string body;
        switch (round % 4) {
            case 0:  // one star
                body = "<polygon points='" + StarPoints(random, 50, 50, 40, 5 + round * 7) + "'/>";
                break;
            case 1:  // a star with a star-shaped hole
                body = "<path fill-rule='evenodd' d='M" + StarPoints(random, 50, 50, 45, 40 + round) + "Z M" +
                       StarPoints(random, 50, 50, 15, 9 + round % 13) + "Z'/>";
                break;
            case 2:  // disjoint stars, stroked too
                body = "<polygon stroke='#f00' stroke-width='0.5' points='" + StarPoints(random, 20, 20, 15, 30) +
                       "'/><polygon points='" + StarPoints(random, 70, 70, 20, 60 + round) + "'/>";
                break;
            default:  // curves: circles and a donut, under a transform
                body = "<g transform='rotate(" + std::to_string(round) +
                       ")'><circle cx='10' cy='10' r='8'/><path fill-rule='evenodd' d='M0 50a30 30 0 1 0 60 0a30 30 "
                       "0 1 0-60 0zM20 50a10 10 0 1 0 20 0a10 10 0 1 0-20 0z'/></g>";
                break;
        }
        const MeshBuffers strict = TriangulateWith(SIZE_MAX, body);
        const MeshBuffers fast = TriangulateWith(0, body);
        ASSERT_GT(strict.meshVertices.size(), 0u);
        EXPECT_EQ(fast.meshVertices, strict.meshVertices);
        EXPECT_EQ(fast.meshVertexColors, strict.meshVertexColors);
    }
}

TEST_F(HostileShapesTest, FastUnionCoversTheSameAreaOnSpikyStars) {
    std::mt19937 random(99);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::string body = "<polygon points='" + StarPoints(random, 50, 50, 40, 300 + 40 * round, 0.3) + "'/>";
        // Clipped and stroked too: the stencil's intersection and the stroke's ring take the fast union.
        if (round % 2) {
            body =
                "<clipPath id='c'><circle cx='50' cy='50' r='30'/><rect x='60' y='0' width='40' "
                "height='40'/></clipPath>"
                "<g clip-path='url(#c)' stroke='#00f' stroke-width='0.3'>" +
                body + "</g>";
        }
        const MeshBuffers strict = TriangulateWith(SIZE_MAX, body);
        const MeshBuffers fast = TriangulateWith(0, body);
        // Where the pass would nudge a needle's tip, it runs: the triangles are its own.
        EXPECT_EQ(fast.meshVertices, strict.meshVertices);
        // The game keeps the fast result there instead: the same pieces and area, other triangles.
        const MeshBuffers kept = TriangulateWith(0, body, false);
        EXPECT_EQ(kept.meshVertices.size(), strict.meshVertices.size());
        EXPECT_NEAR(TriangleArea(kept), TriangleArea(strict), 1e-6 * TriangleArea(strict));
    }
}

TEST_F(HostileShapesTest, FastUnionCutsRingsWhereTheyTouch) {
    struct Case {
        const char* name;
        std::string body;
    };
    std::string stairs = "<path d='M0 0";
    for (int i = 0; i < 40; ++i) stairs += "h1v1";
    stairs += "'/>";
    const Case cases[] = {
        {"staircase closed along its diagonal", stairs},
        {"two squares touching at a corner", "<path d='M0 0h10v10H0zM10 10h10v10H10z'/>"},
        {"a figure of eight", "<polygon points='0,0 10,10 20,0 20,20 10,10 0,20'/>"},
        {"holes touching the ring and each other",
         "<path fill-rule='evenodd' d='M0 0H100V100H0Z M100 50L50 30L50 70Z M50 30L20 20L20 40Z M0 0L10 20L20 10Z'/>"},
        {"two holes touching at a corner",
         "<path fill-rule='evenodd' d='M0 0H100V100H0Z M20 20H50V50H20Z M50 50H80V80H50Z'/>"},
        {"an island touching its hole",
         "<path fill-rule='evenodd' d='M0 0H100V100H0Z M20 20H80V80H20Z M20 20L50 40L40 50Z'/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshBuffers strict = TriangulateWith(SIZE_MAX, c.body);
        const MeshBuffers fast = TriangulateWith(0, c.body);
        ASSERT_GT(strict.meshVertices.size(), 0u);
        EXPECT_EQ(fast.meshVertices, strict.meshVertices);
        const MeshBuffers kept = TriangulateWith(0, c.body, false);
        EXPECT_EQ(kept.meshVertices.size(), strict.meshVertices.size());
        EXPECT_NEAR(TriangleArea(kept), TriangleArea(strict), 1e-6 * TriangleArea(strict));
    }
}

// Icon-like outlines drawn at random: curved stars closing a hair past their start, spikes, and a
// hole, under both fill rules. Whatever the clipper hands over must come out as triangles: the area
// is the clipper's, less only what cleaning shaves off.
TEST_F(HostileShapesTest, GeneratedOutlinesLoseNoArea) {
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto number = [](double v) { return std::to_string(v); };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const int corners = 5 + round % 9;
        const double cx = 8, cy = 8;
        std::string d;
        double startX = 0, startY = 0;
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * M_PI * (i + 0.3 * unit(random)) / corners;
            const double r = i % 2 ? 3 + 2 * unit(random) : 7 + unit(random);
            const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            if (i == 0) {
                d = "M" + number(x) + " " + number(y);
                startX = x;
                startY = y;
                continue;
            }
            if (round % 3 == 0 && i % 3 == 1) {
                // A spike a thousandth wide.
                d += "L" + number(cx + 1.6 * r * std::cos(a)) + " " + number(cy + 1.6 * r * std::sin(a)) + "L" +
                     number(x + 0.001) + " " + number(y);
            }
            const double bend = 0.5 + unit(random);
            d += "Q" + number(cx + bend * r * std::cos(a - 0.2)) + " " + number(cy + bend * r * std::sin(a - 0.2)) +
                 " " + number(x) + " " + number(y);
        }
        // Close a thousandth past the start, or on it.
        d += "L" + number(startX - (round % 2 ? 0.001 : 0)) + " " + number(startY) + "Z";
        if (round % 4 == 1) d += "M7 7h2v2h-2z";
        const std::string body =
            std::string("<path fill-rule='") + (round % 2 ? "evenodd" : "nonzero") + "' d='" + d + "'/>";
        const Outcome outcome = Triangulate(body);
        EXPECT_EQ(outcome.failure, "");
        const double expected = ClippedFillArea(body);
        EXPECT_NEAR(TriangleArea(outcome.mesh), expected, 1e-4 * expected) << body;
    }
}

}  // namespace

namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// A tree as the triangulation reads it: every node in order, with its kind, depth and corners.
std::string Rings(const ClipperLib::PolyTree& tree) {
    std::string text;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        int depth = 0;
        for (const ClipperLib::PolyNode* up = node->Parent; up; up = up->Parent) ++depth;
        text += (node->IsHole() ? "hole " : "ring ") + std::to_string(depth) + ":";
        for (const IntPoint& p : node->Contour) text += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
        text += "\n";
    }
    return text;
}

Path StarPath(std::mt19937& random, double cx, double cy, double r, int n, double inner, double twist = 0) {
    std::uniform_real_distribution<double> radius(inner * r, r), jitter(0.0, 0.8);
    Path path;
    for (int i = 0; i < n; ++i) {
        const double a = (i + jitter(random)) * 2 * M_PI / n + twist, d = i % 2 ? radius(random) : r;
        path.push_back(
            {static_cast<ClipperLib::cInt>(cx + d * std::cos(a)), static_cast<ClipperLib::cInt>(cy + d * std::sin(a))});
    }
    return path;
}

Path Square(ClipperLib::cInt x, ClipperLib::cInt y, ClipperLib::cInt side, bool clockwise = false) {
    Path path{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    if (clockwise) std::reverse(path.begin(), path.end());
    return path;
}

struct ClipperCase {
    std::string name;
    Paths subject, clip;
    ClipperLib::ClipType type = ClipperLib::ctUnion;
    ClipperLib::PolyFillType rule = ClipperLib::pftNonZero;
};

// Generated outlines on the grid, in families: the pass leaves some alone and changes others.
std::vector<ClipperCase> GeneratedClipperCases() {
    std::mt19937 random(77);
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    std::vector<ClipperCase> cases;
    for (int round = 0; round < 24; ++round) {
        const int n = 40 + 60 * round;
        cases.push_back({"star " + std::to_string(round), {StarPath(random, 0, 0, 4e6, n, 0.5)}, {}});
        // Spikes a few grid units wide at their tips, down to under one.
        const double sharp = 1.0 - std::pow(0.5, round % 12 + 2);
        cases.push_back({"spikes " + std::to_string(round), {StarPath(random, 0, 0, 3e5, 30 + 10 * round, sharp)}, {}});
        // Holes in a grid, some touching one another or the outer side as the round's gap closes.
        ClipperCase holes{"holes " + std::to_string(round), {Square(0, 0, 100000)}, {}};
        const ClipperLib::cInt gap = round % 6 - 1;  // from overlapping to six units apart
        for (int k = 0; k < 40; ++k) {
            const ClipperLib::cInt x = 1000 + (k % 8) * (10000 + gap), y = 1000 + (k / 8) * (10000 + gap);
            holes.subject.push_back(Square(x, y, 10000, true));
        }
        if (round % 4 == 3) holes.subject.push_back(Square(0, 50000, 3000, true));  // on the outer side
        cases.push_back(holes);
        // A zig-zag whose long sides cross, even-odd.
        ClipperCase zig{"zig-zag " + std::to_string(round), {{}}, {}, ClipperLib::ctUnion, ClipperLib::pftEvenOdd};
        for (int i = 0; i < 20 + 4 * round; ++i) {
            zig.subject[0].push_back({i * 1000, 0});
            zig.subject[0].push_back({i * 1000 + 37000 + round, 100000});
        }
        cases.push_back(zig);
        // Squares whose corners come within `apart` grid units of another's side, or touch it.
        const ClipperLib::cInt apart = round % 8;
        ClipperCase close{"corner " + std::to_string(apart) + " from a side", {}, {}};
        for (int k = 0; k < 10; ++k) {
            const ClipperLib::cInt x = k * 300000 + pick(random) % 1000;
            close.subject.push_back(Square(x, 0, 100000));
            close.subject.push_back({{x + 100000 + apart, 50000 + k * 101}, {x + 200000, 20000}, {x + 200000, 80000}});
        }
        cases.push_back(close);
        // Rings touching at corners, and crossing.
        ClipperCase touching{"touching rings " + std::to_string(round), {}, {}};
        for (int k = 0; k < 6 + round; ++k) touching.subject.push_back(Square(k * 50000, (k % 2) * 50000, 50000));
        cases.push_back(touching);
        // A star less another (a stroke's ring), and a star cut by a stencil of two shapes.
        cases.push_back({"star ring " + std::to_string(round),
                         {StarPath(random, 0, 0, 1e6, n, 0.8)},
                         {StarPath(random, 0, 0, 5e5, n / 2, 0.8)},
                         ClipperLib::ctDifference});
        cases.push_back({"stencil " + std::to_string(round),
                         {StarPath(random, 0, 0, 1e6, n, 0.6)},
                         {Square(-600000, -600000, 700000), StarPath(random, 500000, 0, 4e5, 7, 0.9)},
                         ClipperLib::ctIntersection});
    }
    return cases;
}

// Each run on a clipper of its own, as the import does: a second run may order rings otherwise.
template <class Out>
bool RunCase(const ClipperCase& c, bool strict, Out& out) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(c.subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(c.clip, ClipperLib::ptClip, true);
    clipper.StrictlySimple(strict);
    clipper.PreserveCollinear(!strict);
    return clipper.Execute(c.type, out, c.rule, c.rule);
}

// Wherever the check lets the pass be skipped, the clipper's result without it is exactly the
// strict one; elsewhere the import runs the pass.
TEST(StrictPassCheck, SkipsThePassOnlyWhereItChangesNothing) {
    size_t proven = 0, refused = 0, refusedChanged = 0;
    for (const ClipperCase& c : GeneratedClipperCases()) {
        SCOPED_TRACE(c.name);
        const auto run = [&c](bool strict, ClipperLib::PolyTree& out) { return RunCase(c, strict, out); };
        ClipperLib::PolyTree fast, strict;
        ASSERT_TRUE(run(false, fast));
        ASSERT_TRUE(run(true, strict));

        TriangulationUtility::PathRefs rings, inputs;
        for (const ClipperLib::PolyNode* node = fast.GetFirst(); node; node = node->GetNext()) {
            rings.push_back(&node->Contour);
        }
        for (const Paths* paths : {&c.subject, &c.clip}) {
            for (const Path& path : *paths) inputs.push_back(&path);
        }
        if (TriangulationUtility::StrictPassChangesNothing(rings, inputs)) {
            ++proven;
            EXPECT_EQ(Rings(fast), Rings(strict));
        } else {
            ++refused;
            if (Rings(fast) != Rings(strict)) ++refusedChanged;
        }
    }
    // Both ways are taken, and the pass really changes much of what is refused.
    EXPECT_GT(proven, 40u);
    EXPECT_GT(refused, 40u);
    EXPECT_GT(refusedChanged, 30u);
}

TEST(StrictPassCheck, CornersAndSpikesNearThePassRounding) {
    struct Case {
        const char* name;
        Paths paths;
        bool proven;
    };
    const Case cases[] = {
        {"two squares far apart", {Square(0, 0, 1000), Square(5000, 0, 1000)}, true},
        {"a corner on another's side", {Square(0, 0, 1000), {{1000, 500}, {2000, 0}, {2000, 900}}}, false},
        {"a corner a unit from a side", {Square(0, 0, 1000), {{1001, 500}, {2000, 0}, {2000, 900}}}, false},
        {"a corner ten units from a side", {Square(0, 0, 1000), {{1010, 500}, {2000, 0}, {2000, 900}}}, true},
        {"squares sharing a corner", {Square(0, 0, 1000), Square(1000, 1000, 1000)}, false},
        {"a spike", {{{0, 0}, {1000, 0}, {500, -100000}}}, true},
        {"a top one unit wide", {{{0, 0}, {1000, 0}, {501, -100000}, {500, -100000}}}, false},
        // The tip's sides are under a unit apart at the next sweep line (the base's).
        {"a needle", {{{0, 0}, {3, 0}, {1, -100000}}, Square(-5000, -50001, 100)}, false},
        {"a needle with no line near its tip", {{{0, 0}, {3000, 0}, {1000, -100000}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipperLib::Clipper clipper;
        clipper.AddPaths(c.paths, ClipperLib::ptSubject, true);
        clipper.PreserveCollinear(true);
        ClipperLib::Paths out;
        ASSERT_TRUE(clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
        TriangulationUtility::PathRefs rings, inputs;
        for (const Path& path : out) rings.push_back(&path);
        for (const Path& path : c.paths) inputs.push_back(&path);
        EXPECT_EQ(TriangulationUtility::StrictPassChangesNothing(rings, inputs), c.proven);
    }
}

// The strict pass's rings, listed and nested here, make the tree the pass makes itself: the same
// rings in the same order at the same depths.
TEST(StrictPassCheck, NestedRingsAreThePassesOwnTree) {
    std::vector<ClipperCase> cases = GeneratedClipperCases();
    // Rings split thousands of times, and islands in holes in islands.
    for (int round = 0; round < 6; ++round) {
        ClipperCase zig{"crossing zig-zag " + std::to_string(round), {{}}, {}};
        zig.rule = round % 2 ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
        for (int i = 0; i < 100 + 60 * round; ++i)
            zig.subject[0].push_back({i * 13 % (150 + 90 * round) * 8192, i % 2 * 73728});
        cases.push_back(zig);
        ClipperCase nested{"squares in squares " + std::to_string(round), {}, {}};
        for (int k = 0; k < 4 + round; ++k)
            nested.subject.push_back(Square(k * 1000, k * 1000, 100000 - 2000 * k, k % 2));
        cases.push_back(nested);
    }
    for (const ClipperCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClipperLib::PolyTree strict, nested;
        ClipperLib::Paths rings;
        ASSERT_TRUE(RunCase(c, true, strict));
        ASSERT_TRUE(RunCase(c, true, rings));
        rings.erase(std::remove_if(rings.begin(), rings.end(), [](const Path& ring) { return ring.size() < 3; }),
                    rings.end());
        ASSERT_TRUE(TriangulationUtility::NestRings(rings, nested));
        EXPECT_EQ(Rings(nested), Rings(strict));
    }
}

TEST(StrictPassCheck, SidesThatMeet) {
    struct Case {
        const char* name;
        Paths paths;
        size_t limit;
        bool often;
    };
    Path spike{{0, 0}, {1000, 0}, {1000, 1000}, {500, 1000}, {500, 3000}, {500, 1000}, {0, 1000}};
    Path circle;
    for (int i = 0; i < 200; ++i) {
        circle.push_back({static_cast<ClipperLib::cInt>(1e6 * std::cos(i * M_PI / 100)),
                          static_cast<ClipperLib::cInt>(1e6 * std::sin(i * M_PI / 100))});
    }
    Path crossing;  // every side crosses every other but its neighbours
    for (int i = 0; i < 101; ++i) {
        crossing.push_back({static_cast<ClipperLib::cInt>(1e6 * std::cos(i * 100 * M_PI / 101)),
                            static_cast<ClipperLib::cInt>(1e6 * std::sin(i * 100 * M_PI / 101))});
    }
    const Case cases[] = {
        {"a square: only neighbours meet", {Square(0, 0, 1000)}, 0, false},
        {"two squares three units apart", {Square(0, 0, 1000), Square(1003, 0, 1000)}, 0, false},
        {"two squares two units apart", {Square(0, 0, 1000), Square(1002, 0, 1000)}, 0, true},
        {"two squares sharing a corner", {Square(0, 0, 1000), Square(1000, 1000, 1000)}, 0, true},
        {"a spike doubling back on itself", {spike}, 0, true},
        {"a circle", {circle}, 0, false},
        {"a star whose sides all cross: as many meetings as pairs", {crossing}, 101 * 98 / 2 - 1, true},
        {"the same star, allowed them all", {crossing}, 101 * 98 / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriangulationUtility::PathRefs refs;
        for (const Path& path : c.paths) refs.push_back(&path);
        EXPECT_EQ(TriangulationUtility::SidesMeetOften(refs, c.limit), c.often);
    }
}

}  // namespace

namespace {

// Pictures whose unions run both ways: the whole import, every piece bit for bit, must be the same
// with the pass always run and with it skipped wherever the check allows.
TEST_F(HostileShapesTest, ImportIsTheSameWithThePassSkippedWhereProven) {
    std::mt19937 random(515);
    const auto polygon = [](const std::string& points, const std::string& extra = "") {
        return "<polygon " + extra + " points='" + points + "'/>";
    };
    std::vector<std::pair<std::string, std::string>> bodies;
    for (int round = 0; round < 12; ++round) {
        const std::string r = std::to_string(round);
        bodies.push_back({"star " + r, polygon(StarPoints(random, 50, 50, 40, 200 + 150 * round))});
        bodies.push_back({"spikes " + r, polygon(StarPoints(random, 50, 50, 40, 100 + 50 * round, 0.05))});
        std::string zig;
        for (int i = 0; i < 30 + 10 * round; ++i) {
            zig += std::to_string(i) + ",0 " + std::to_string(i + 30 + round) + ",100 ";
        }
        bodies.push_back({"zig-zag " + r, polygon(zig, "fill-rule='evenodd'")});
        std::string rings = "<path d='";
        for (int k = 0; k < 5 + round; ++k) {
            rings += "M" + std::to_string(10 * k) + " " + std::to_string(10 * (k % 2)) + "h10v10h-10z";
        }
        bodies.push_back({"touching rings " + r, rings + "'/>"});
        std::string holes = "<path fill-rule='evenodd' d='M0 0H100V100H0Z";
        for (int k = 0; k < 20 + 5 * round; ++k) {
            holes += " M" + std::to_string(2 + (k % 12) * 8) + " " + std::to_string(2 + (k / 12) * 8) + "h" +
                     (round % 3 == 0 ? "8" : "5") + "v5h-5Z";
        }
        bodies.push_back({"holes " + r, holes + "'/>"});
        bodies.push_back({"stroke " + r, polygon(StarPoints(random, 50, 50, 40, 100 + 60 * round),
                                                 "stroke='#00f' stroke-width='" + std::to_string(0.2 + round) + "'")});
        bodies.push_back(
            {"clip path " + r, "<clipPath id='c'>" + polygon(StarPoints(random, 50, 50, 45, 50 + 30 * round)) +
                                   "<rect x='60' y='0' width='40' height='40'/></clipPath><g clip-path='url(#c)'>" +
                                   polygon(StarPoints(random, 50, 50, 40, 80 + 40 * round, 0.3)) + "</g>"});
    }
    bodies.push_back({"staircase", [] {
                          std::string d = "<path d='M0 0";
                          for (int i = 0; i < 300; ++i) d += "h1v1";
                          return d + "'/>";
                      }()});
    TriangulationUtility::simplePassCount = {};
    for (const auto& [name, body] : bodies) {
        SCOPED_TRACE(name);
        const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>";
        ImportDigest strict, checked;
        {
            ScopedFastSimpleFrom always(SIZE_MAX);
            strict = DigestImport(svg);
        }
        {
            ScopedFastSimpleFrom never(0);
            checked = DigestImport(svg);
        }
        ASSERT_GT(strict.pieces, 0u);
        EXPECT_EQ(checked.Line(), strict.Line());
    }
    // Both ways were taken.
    EXPECT_GT(TriangulationUtility::simplePassCount.skipped, 50u);
    EXPECT_GT(TriangulationUtility::simplePassCount.rerun, 20u);
}

// Nests the strict pass's rings here where more than `meetings` pairs of sides meet, within
// `budget`, for one scope.
class ScopedNesting {
public:
    explicit ScopedNesting(size_t meetings, double budget = TriangulationUtility::nestingBudget)
        : savedMeetings(TriangulationUtility::nestFromMeetings), savedBudget(TriangulationUtility::nestingBudget) {
        TriangulationUtility::nestFromMeetings = meetings;
        TriangulationUtility::nestingBudget = budget;
    }
    ~ScopedNesting() {
        TriangulationUtility::nestFromMeetings = savedMeetings;
        TriangulationUtility::nestingBudget = savedBudget;
    }

private:
    size_t savedMeetings;
    double savedBudget;
};

std::string SvgOf(const std::string& body) { return "<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>"; }

// Polygons whose sides each cross hundreds of others: the strict pass's own hole assignment took
// 22 s on the zig-zag and 39 s on the even-odd star here (both imports of the digest). The digests
// are that run's (nesting off: nestFromMeetings = SIZE_MAX), the areas its triangles'.
TEST_F(HostileShapesTest, SelfCrossingPolygonsKeepTheStrictPassesPieces) {
    struct Case {
        const char* name;
        std::string body;
        const char* digest;
        double area;  // NAN: not built
    };
    const Case cases[] = {
        {"zig-zag, non-zero", CrossingZigZag("nonzero"), "ae704b7716062784 built 16856", 14890.144847},
        {"zig-zag, even-odd: past the vertex limit", CrossingZigZag("evenodd"), "39d7cf772a5b5ba1 failed 0", NAN},
        {"star, non-zero: its outline", CrossingStar("nonzero"), "d0497fe2b29323d0 built 1398", 31206.627986},
        {"star, even-odd", CrossingStar("evenodd"), "78eb98a6b499f2d8 built 12758", 28430.809241},
    };
    TriangulationUtility::simplePassCount = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DigestImport(SvgOf(c.body)).Line(), c.digest);
        if (std::isnan(c.area)) continue;
        const Outcome outcome = Triangulate(c.body);
        EXPECT_EQ(outcome.failure, "");
        EXPECT_NEAR(TriangleArea(outcome.mesh), c.area, 1e-9 * c.area);
    }
    EXPECT_GT(TriangulationUtility::simplePassCount.nested, 0u);
}

// With every shape's rings nested here, every picture is the strict pass's own, piece for piece.
TEST_F(HostileShapesTest, NestedRingsMakeTheStrictPassesPicture) {
    std::mt19937 random(616);
    std::vector<std::pair<std::string, std::string>> bodies;
    for (int round = 0; round < 8; ++round) {
        const std::string r = std::to_string(round);
        const std::string rule = round % 2 ? "evenodd" : "nonzero";
        // No corner twice: the pass nests rings that run along each other as it happens to meet them.
        bodies.push_back({"zig-zag " + r, CrossingZigZag(rule, 40 + 30 * round, 3 + 2 * round, 61 + 40 * round)});
        bodies.push_back({"star " + r, CrossingStar(rule, 61 + 40 * round, 3 + 2 * round)});
        bodies.push_back({"random star " + r, "<polygon fill-rule='" + rule + "' points='" +
                                                  StarPoints(random, 50, 50, 40, 100 + 50 * round, 0.2) + "'/>"});
        std::string holes = "<path fill-rule='" + rule + "' d='M0 0H100V100H0Z";
        for (int k = 0; k < 10 + 5 * round; ++k) {
            holes += " M" + std::to_string(5 + (k % 9) * 10) + " " + std::to_string(5 + (k / 9) * 10) + "h" +
                     std::to_string(10 + round % 3) + "v10h-10Z";
        }
        bodies.push_back({"touching holes " + r, holes + "'/>"});
        bodies.push_back({"stroked star " + r, "<polygon fill='none' stroke='#000' stroke-width='" +
                                                   std::to_string(0.5 + round) + "' points='" +
                                                   StarPoints(random, 50, 50, 40, 60 + 20 * round, 0.3) + "'/>"});
        bodies.push_back({"clipped star " + r, "<clipPath id='c'>" + CrossingStar("evenodd", 41 + 20 * round, 5) +
                                                   "</clipPath><g clip-path='url(#c)'>" +
                                                   CrossingZigZag(rule, 60 + 20 * round, 7, 200) + "</g>"});
    }
    TriangulationUtility::simplePassCount = {};
    for (const auto& [name, body] : bodies) {
        SCOPED_TRACE(name);
        ImportDigest strict, nested;
        {
            ScopedNesting never(SIZE_MAX);
            strict = DigestImport(SvgOf(body));
        }
        {
            ScopedNesting always(0);
            nested = DigestImport(SvgOf(body));
        }
        EXPECT_EQ(nested.Line(), strict.Line());
    }
    EXPECT_GT(TriangulationUtility::simplePassCount.nested, 50u);
}

// Beyond the budget a shape is left to the fast union, as a large one is (the pass is not waited
// for).
TEST_F(HostileShapesTest, RingsBeyondTheNestingBudgetTakeTheFastUnion) {
    TriangulationUtility::simplePassCount = {};
    MeshBuffers fast;
    {
        ScopedNesting tight(0, 0);
        fast = TriangulateWith(SIZE_MAX, CrossingStar("evenodd", 401, 7), false);
    }
    EXPECT_EQ(TriangulationUtility::simplePassCount.nested, 0u);
    EXPECT_EQ(TriangulationUtility::simplePassCount.unproven, 1u);
    EXPECT_GT(fast.meshVertices.size(), 0u);
}

}  // namespace
