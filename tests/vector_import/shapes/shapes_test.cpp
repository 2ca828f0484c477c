/*
 * Each test writes one or a few shapes as SVG text, imports them and compares the outline points,
 * or the failure message, with values worked out by hand. Outline does the import and calls
 * BuildShape with the fixture's settings; Single narrows that to shapes with exactly one contour,
 * and ExpectPoints compares the result point by point. Curves are checked through their number of
 * points as well as their positions, because the subdivision settings decide how finely they are
 * split. The last test calls the angle helper directly, without an import.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "import_fixtures.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/shapes/float_math.h"
#include "vector_import/shapes/general_utilities.h"
#include "vector_import/shapes/shape_elements.h"

using namespace Meshform;
using Points = std::vector<glm::vec2>;
using ContourPath = GraphicalElement::ContourPath;

namespace {

// The test framework builds a new fixture for each test, so a change to options reaches only the
// later Outline calls of the same test. The level starts at CRITICALS; a test that needs warnings
// or notes sets a higher one for itself.
class ShapesTest : public ::testing::Test {
protected:
    ScopedImportLogLevel quiet{LogLevel::CRITICALS};
    ImportSettings options;

    // The outline of the one shape in an svg document.
    std::vector<ContourPath> Outline(const std::string& shape) {
        // The importer stays in a local until BuildShape is done, because the element is reached
        // through its document. The contours are returned by value and outlive both.
        auto importer = ImportSvg("<svg>" + shape + "</svg>");
        const auto& children = importer->document->rootElement->children;
        EXPECT_EQ(children.size(), 1u);
        // Casting to a reference throws if the child is not a graphical element, so a wrong type
        // fails the test instead of giving a null pointer.
        return dynamic_cast<GraphicalElement&>(*children.at(0)).BuildShape(options);
    }

    Points Single(const std::string& shape, bool closed) {
        const auto contours = Outline(shape);
        EXPECT_EQ(contours.size(), 1u);
        // With no contour at all, at(0) throws, so the failed size check above is never followed
        // by a read out of range.
        EXPECT_EQ(contours.at(0).closed, closed);
        return contours.at(0).path;
    }
};

std::string Failure(const std::string& shape) { return ImportFailure("<svg>" + shape + "</svg>"); }

// With the default tolerance of 0 the coordinates must be equal. The size check leaves only this
// function, so the loop cannot run past the shorter list while the calling test goes on.
void ExpectPoints(const Points& actual, const Points& expected, float tolerance = 0) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

TEST_F(ShapesTest, SimpleShapeOutlines) {
    // Corners start at (x, y) and go along the width first. The outline is marked closed without
    // repeating its first point.
    ExpectPoints(Single("<rect x='10' y='20' width='30' height='40'/>", true),
                 {{10, 20}, {40, 20}, {40, 60}, {10, 60}});
    // A negative width and a zero height are kept as they are: x runs from 0 to -5, and the
    // coinciding corners stay as four points. The missing x and y count as 0.
    ExpectPoints(Single("<rect width='-5' height='0'/>", true), {{0, 0}, {-5, 0}, {-5, 0}, {0, 0}});
    ExpectPoints(Single("<line x1='1' y1='2' x2='3' y2='4'/>", false), {{1, 2}, {3, 4}});
    // A minus sign also separates numbers, so "10-10" is 10 and then -10.
    ExpectPoints(Single("<polygon points='0,0 10,0 10-10'/>", true), {{0, 0}, {10, 0}, {10, -10}});
    ExpectPoints(Single("<polyline points=' 1 2\n3,4\t5 6 '/>", false), {{1, 2}, {3, 4}, {5, 6}});
    // Exponents stay with their number in point lists too.
    ExpectPoints(Single("<polygon points='1e-1,2 3E-1 4'/>", true), {{0.1f, 2}, {0.3f, 4}});
    // Short decimals and the forms only the general number reading takes, mixed in one list.
    ExpectPoints(Single("<polygon points='+1,.5 -0.25-3 1.5e1,123456789 0.00000000001 5.'/>", true),
                 {{1, 0.5f}, {-0.25f, -3}, {15, 123456789.0f}, {1e-11f, 5}});
    // In "1e-1-2" the first minus belongs to the exponent and the second starts a new number,
    // giving 0.1 and -2.
    ExpectPoints(Single("<polygon points='-.5-.5,1e-1-2\t+0\n00012.50'/>", true),
                 {{-0.5f, -0.5f}, {0.1f, -2}, {0, 12.5f}});
}

// A list longer than one block of the document's memory gets a block of its own; what comes after
// it is unharmed.
TEST_F(ShapesTest, AVeryLongPointList) {
    std::string points;
    // Each x is the point's own index, so a lost or shifted point would show. Whole numbers this
    // small are exact in a float, which allows the equality checks below.
    for (int i = 0; i < 20000; ++i) points += std::to_string(i) + "," + std::to_string(i % 7) + " ";
    auto importer = ImportSvg("<svg><polyline points='" + points + "'/><polygon points='1,2 3,4 5,6'/></svg>");
    const auto& children = importer->document->rootElement->children;
    ASSERT_EQ(children.size(), 2u);
    const auto& longList = dynamic_cast<PolylineElement&>(*children[0]).points;
    ASSERT_EQ(longList.size(), 20000u);
    EXPECT_EQ(longList[12345], glm::vec2(12345, 12345 % 7));
    EXPECT_EQ(longList.back(), glm::vec2(19999, 19999 % 7));
    const auto& after = dynamic_cast<PolygonElement&>(*children[1]).points;
    EXPECT_EQ(std::vector<glm::vec2>(after.begin(), after.end()), (Points{{1, 2}, {3, 4}, {5, 6}}));
}

TEST_F(ShapesTest, RectCornerRadiiAreUnsupported) {
    // At the fixture's own level, CRITICALS, no unsupported feature would be recorded and the
    // report would be empty.
    ScopedImportLogLevel warnings(LogLevel::ERRORS_AND_WARNINGS);
    auto importer = ImportSvg("<svg><rect width='1' height='1' rx='2'/></svg>");
    EXPECT_NE(importer->errors.find("rx attribute at lines: 1"), std::string::npos);
}

TEST_F(ShapesTest, CirclePointCounts) {
    // The two halves of a circle are split alike, so the count is twice the interior points of a
    // half plus one: 4 is 2 * (1 + 1) and 512 is 2 * (255 + 1). A larger radius need not add a
    // level, as 500 and 1000 show.
    const std::pair<const char*, size_t> cases[] = {{"0.3", 4},  {"1", 4},     {"5", 16},     {"10", 16},    {"50", 32},
                                                    {"100", 64}, {"500", 128}, {"1000", 128}, {"10000", 512}};
    for (const auto& [radius, count] : cases) {
        SCOPED_TRACE(radius);
        const Points points = Single(std::string("<circle cx='3' cy='4' r='") + radius + "'/>", true);
        EXPECT_EQ(points.size(), count);
        // It ends on its start, the top (cx, cy + r), and passes the bottom halfway.
        const float r = std::stof(radius);
        EXPECT_FLOAT_EQ(points.back().x, 3);
        EXPECT_FLOAT_EQ(points.back().y, 4 + r);
        // The starting point is not in the list, so the first half ends at index count / 2 - 1:
        // index 1 of 4 is the bottom. The tolerance grows with r, as the rounding error does.
        EXPECT_NEAR(points[count / 2 - 1].y, 4 - r, r * 1e-5);
    }
    // The four points of a small circle are P(0.25), P(0.5), P(0.75), P(0).
    ExpectPoints(Single("<circle r='1'/>", true), {{1, 0}, {0, -1}, {-1, 0}, {0, 1}}, 1e-6f);
}

TEST_F(ShapesTest, EllipseUsesBothRadii) {
    const Points points = Single("<ellipse cx='1' cy='2' rx='0.5' ry='0.25'/>", true);
    // The order is that of the small circle: right, lower y, left, higher y. The x values are 1
    // plus or minus 0.5 and the y values 2 plus or minus 0.25.
    ExpectPoints(points, {{1.5f, 2}, {1, 1.75f}, {0.5f, 2}, {1, 2.25f}}, 1e-6f);
}

TEST_F(ShapesTest, SubdivisionSettingsSteerThePointCount) {
    options.maxSubdivisonDepth = 2;  // at most 7 interior points per half
    // Two halves of 7 + 1 points make 16, where the default settings give this radius 512.
    EXPECT_EQ(Single("<circle r='10000'/>", true).size(), 16u);
    options.maxSubdivisonDepth = 8;
    options.minSubdivisionDistanceDelta = 100;  // loose: only the forced first split
    // One interior point per half leaves 2 * (1 + 1) points, against 64 for the same radius with
    // the default settings.
    EXPECT_EQ(Single("<circle r='100'/>", true).size(), 4u);
}

TEST_F(ShapesTest, PathCommands) {
    struct Case {
        const char* d;
        std::vector<std::pair<bool, Points>> contours;
    };
    // Z adds the sub-path's start as a last point, and drawing after it goes on in the same
    // contour. A relative m after Z counts from that start: in "M1 1 h1 Z m2 0" it lands on (3,
    // 1). A sub-path that only moves still takes a place in the list, with an empty path. Extra
    // number pairs after M are lines.
    const Case cases[] = {
        {"M0 0 L10 0 L10 10Z", {{true, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}}}},
        {"M0 0 10 0 10 10", {{false, {{0, 0}, {10, 0}, {10, 10}}}}},
        {"m1 1 l2 0 0 2", {{false, {{1, 1}, {3, 1}, {3, 3}}}}},
        {"M0 0 L1 1 M5 5 L6 6", {{false, {{0, 0}, {1, 1}}}, {false, {{5, 5}, {6, 6}}}}},
        {"M0 0 M5 5 L6 6", {{false, {}}, {false, {{5, 5}, {6, 6}}}}},
        {"M0 0 L10 0 Z L0 10", {{true, {{0, 0}, {10, 0}, {0, 0}, {0, 10}}}}},
        {"M0 0 H5 V5 h-2 v-1", {{false, {{0, 0}, {5, 0}, {5, 5}, {3, 5}, {3, 4}}}}},
        {"M1 1 h1 Z m2 0 l1 0", {{true, {{1, 1}, {2, 1}, {1, 1}}}, {false, {{3, 1}, {4, 1}}}}},
        {"  \n M0 0 L1 0", {{false, {{0, 0}, {1, 0}}}}},
        {"M0,0L1-1l.5.5", {{false, {{0, 0}, {1, -1}, {1.5f, -0.5f}}}}},
        {"M1.5.5-2 3", {{false, {{1.5f, 0.5f}, {-2, 3}}}}},
        {"M1e1 1E-1", {{false, {}}}},  // a lone point: a sub-path of one component has no contour
        {"M0 0 L", {{false, {}}}},     // a command without numbers adds nothing
        {"M0 0 A0 5 0 0 1 10 0", {{false, {{0, 0}, {10, 0}}}}},     // zero radius: a straight line
        {"M0 0 A5 5 0 0 1 0 0 L1 1", {{false, {{0, 0}, {1, 1}}}}},  // an arc to its own start adds nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        const auto contours = Outline(std::string("<path d='") + c.d + "'/>");
        ASSERT_EQ(contours.size(), c.contours.size());
        for (size_t i = 0; i < contours.size(); ++i) {
            EXPECT_EQ(contours[i].closed, c.contours[i].first);
            ExpectPoints(contours[i].path, c.contours[i].second, 1e-6f);
        }
    }
}

TEST_F(ShapesTest, CubicExample) {
    const Points points = Single("<path d='M0 0 C0 10 10 10 10 0'/>", false);
    // Start, seven interior points and end: the curve is split evenly at steps of 1/8. Unlike a
    // circle's outline, this one includes its start.
    ASSERT_EQ(points.size(), 9u);
    EXPECT_EQ(points.front(), glm::vec2(0, 0));
    EXPECT_EQ(points.back(), glm::vec2(10, 0));
    for (int i = 1; i <= 7; ++i) {
        const float t = i * 0.125f, u = 1 - t;
        // These are the cubic Bezier sums without their zero terms: x has only the second control
        // point and the end, y only the two control points. At t = 0.5, x is 3.75 + 1.25 = 5 and y
        // is 3.75 + 3.75 = 7.5.
        const float x = 3 * u * t * t * 10 + t * t * t * 10;
        const float y = 3 * u * u * t * 10 + 3 * u * t * t * 10;
        EXPECT_NEAR(points[i].x, x, 1e-5) << i;
        EXPECT_NEAR(points[i].y, y, 1e-5) << i;
    }
    EXPECT_NEAR(points[4].x, 5, 1e-6);
    EXPECT_NEAR(points[4].y, 7.5, 1e-6);
}

TEST_F(ShapesTest, SmoothCurvesMirrorTheirControlPoints) {
    // S after C mirrors the second control point; the curve is symmetric about x = 10.
    const Points s = Single("<path d='M0 0 C0 10 10 10 10 0 S20 -10 20 0'/>", false);
    // The control point (10, 10) mirrored about the current point (10, 0) is (10, -10), written
    // out here. The comparison has no tolerance, so both forms must give identical points.
    const Points explicitCurve = Single("<path d='M0 0 C0 10 10 10 10 0 C10 -10 20 -10 20 0'/>", false);
    ExpectPoints(s, explicitCurve);
    // S without a cubic before it uses the current point as its first control.
    ExpectPoints(Single("<path d='M0 0 L1 0 S5 5 5 0'/>", false), Single("<path d='M0 0 L1 0 C1 0 5 5 5 0'/>", false));
    // T after Q mirrors the control point; after a line it is the current point; relative forms agree.
    ExpectPoints(Single("<path d='M0 0 Q5 10 10 0 T20 0'/>", false),
                 Single("<path d='M0 0 Q5 10 10 0 Q15 -10 20 0'/>", false));
    ExpectPoints(Single("<path d='M0 0 Q5 10 10 0 t10 0'/>", false),
                 Single("<path d='M0 0 Q5 10 10 0 T20 0'/>", false));
    // The control point coincides with the current point (2, 0), so the curve runs along a
    // straight line.
    ExpectPoints(Single("<path d='M0 0 L2 0 T8 4'/>", false), Single("<path d='M0 0 L2 0 Q2 0 8 4'/>", false));
    ExpectPoints(Single("<path d='M0 0 c0 10 10 10 10 0 s10 -10 10 0'/>", false), s);
}

TEST_F(ShapesTest, ArcSweepDirections) {
    // The chord of 10 is exactly the diameter, so both arcs are half circles about (5, 0) and only
    // the sweep flag tells them apart: 1 passes through (5, -5), 0 through (5, 5).
    const Points clockwise = Single("<path d='M0 0 A5 5 0 0 1 10 0'/>", false);
    const Points counter = Single("<path d='M0 0 A5 5 0 0 0 10 0'/>", false);
    // An odd count means there is a point exactly halfway, which the next lines read.
    ASSERT_EQ(clockwise.size() % 2, 1u);
    const glm::vec2 middle = clockwise[clockwise.size() / 2];
    EXPECT_NEAR(middle.x, 5, 1e-4);
    EXPECT_NEAR(middle.y, -5, 1e-4);
    const glm::vec2 otherMiddle = counter[counter.size() / 2];
    EXPECT_NEAR(otherMiddle.x, 5, 1e-4);
    EXPECT_NEAR(otherMiddle.y, 5, 1e-4);
    for (const glm::vec2& p : clockwise) EXPECT_NEAR(std::hypot(p.x - 5, p.y), 5, 1e-4);

    // Radii too small for the chord grow to fit; a rotated ellipse still ends on its end point.
    const Points grown = Single("<path d='M0 0 A1 1 0 0 1 10 0'/>", false);
    // A radius of 1 cannot span a chord of 10, so it grows to 5, and the middle lies where that of
    // the first arc does.
    EXPECT_NEAR(grown[grown.size() / 2].y, -5, 1e-3);
    const Points rotated = Single("<path d='M0 0 a10 5 30 1 0 10 3'/>", false);
    // The comparison is exact, so the last point must be the written end, free of rounding from
    // the arc's calculation.
    EXPECT_EQ(rotated.back(), glm::vec2(10, 3));
    EXPECT_GT(rotated.size(), 8u);
}

TEST_F(ShapesTest, ShapeFailures) {
    struct Case {
        const char* shape;
        const char* message;
    };
    // Messages name the shape, the attribute and the value, then the reason if there is one. In
    // "5--3" the first minus ends the 5 and the second starts -3, which leaves a lone "-". A
    // second dot is refused in point lists, though a path reads "1.5.5" as 1.5 and 0.5. Arc flags
    // need separators: "01" is one number, so the command has six numbers, not seven.
    const Case cases[] = {
        {"<rect width='abc'/>", "Failed to parse Rect attribute width with value abc"},
        {"<circle cy='1,5'/>", "Failed to parse Circle attribute cy with value 1,5"},
        {"<ellipse ry='2px'/>", "Failed to parse Ellipse attribute ry with value 2px"},
        {"<line y1='x'/>", "Failed to parse Line attribute y1 with value x"},
        {"<polygon points='0,0 10'/>",
         "Failed to parse Polygon attribute points with value 0,0 10: odd number of coordinates"},
        {"<polyline points='0,0 a,1'/>",
         "Failed to parse Polyline attribute points with value 0,0 a,1: \"a\" is not a number"},
        {"<polygon points='1+2 3'/>",
         "Failed to parse Polygon attribute points with value 1+2 3: \"1+2\" is not a number"},
        {"<polygon points='5--3 1'/>",
         "Failed to parse Polygon attribute points with value 5--3 1: \"-\" is not a number"},
        {"<polygon points='0.1.2 1'/>",
         "Failed to parse Polygon attribute points with value 0.1.2 1: \"0.1.2\" is not a number"},
        {"<path d='Z M0 0'/>",
         "Failed to parse Path attribute d with value Z M0 0: Z closes a sub-path that has no point yet"},
        {"<path d='M0 0 L1'/>",
         "Failed to parse Path attribute d with value M0 0 L1: command L takes numbers in groups of 2, got "
         "1"},
        {"<path d='M0 0 L1 1x'/>", "Failed to parse Path attribute d with value M0 0 L1 1x: \"1x\" is not a number"},
        {"<path d='M0 0 A5 5 0 01 10 0'/>",
         "Failed to parse Path attribute d with value M0 0 A5 5 0 01 10 0: command A takes numbers in groups "
         "of 7, got 6"},
        {"<path d='M0 0 A5 5 0 0.5 1 10 0'/>",
         "Failed to parse Path attribute d with value M0 0 A5 5 0 0.5 1 10 0: arc flags must be whole "
         "numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(Failure(c.shape), c.message);
    }
    // A long path is quoted only in part.
    std::string longPath = "M0 0";
    for (int i = 0; i < 100; ++i) longPath += " L1 1";
    // The path is over 500 characters long, so a message below 200 shows that the quote was cut.
    EXPECT_LT(Failure("<path d='" + longPath + " Lx'/>").size(), 200u);
}

TEST_F(ShapesTest, StrayCharactersInPathsAreSkippedWithAnInfoNote) {
    ScopedImportLogLevel info(LogLevel::ERRORS_WARNINGS_AND_INFO);
    // The capture has to exist before Outline runs, since that covers both the import and
    // BuildShape. The note needs the info level set above, yet it is logged with Warning severity.
    LogCapture log;
    const auto contours = Outline("<path d='#M0 0 L1 1'/>");
    EXPECT_TRUE(log.Contains(Log::Severity::Warning, "There's no use for # command in path"));
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].path.size(), 2u);
}

// The angle is signed: positive when turning from x towards y, negative the other way. Exactly
// opposite vectors have no turning direction and come out as minus pi.
TEST(GeneralUtilitiesTest, AngleBetweenVectors) {
    EXPECT_NEAR(GeneralUtilities::AngleBetweenVectors({1, 0}, {0, 1}), 1.5707964f, 1e-6);
    EXPECT_NEAR(GeneralUtilities::AngleBetweenVectors({1, 0}, {0, -1}), -1.5707964f, 1e-6);
    EXPECT_NEAR(GeneralUtilities::AngleBetweenVectors({1, 0}, {-1, 0}), -3.1415927f, 1e-6);  // no cross: negative
    // Parallel vectors of different lengths must give exactly 0, so the lengths must cancel out
    // without a rounding remainder.
    EXPECT_EQ(GeneralUtilities::AngleBetweenVectors({2, 2}, {1, 1}), 0.0f);
    // A vector of zero length has no direction, and the result is NaN rather than 0, so a caller
    // that can meet one has to handle it first.
    EXPECT_TRUE(std::isnan(GeneralUtilities::AngleBetweenVectors({0, 0}, {1, 0})));
}

}  // namespace
