#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

#include "vector_import/triangulation/exact_predicates.h"
#include "vector_import/triangulation/triangulation_polygon.h"

using namespace Meshform;
using ClipperLib::IntPoint;
using Ring = ClipperLib::Path;

namespace {

IntPoint Grid(const TriangulationPoint& p) {
    return IntPoint(static_cast<long long>(std::llround(p.x * 8192.0)),
                    static_cast<long long>(std::llround(p.y * 8192.0)));
}

int128 TwiceArea(const Ring& r) {
    int128 sum = 0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        sum += static_cast<int128>(r[j].X) * r[i].Y - static_cast<int128>(r[i].X) * r[j].Y;
    }
    return sum;
}

int128 Abs(int128 v) { return v < 0 ? -v : v; }

using Edge = std::pair<std::pair<long long, long long>, std::pair<long long, long long>>;
Edge MakeEdge(const IntPoint& a, const IntPoint& b) { return {{a.X, a.Y}, {b.X, b.Y}}; }

// Checks what a constrained Delaunay triangulation of the polygon must satisfy.
void ExpectValidCdt(const Ring& outer, const std::vector<Ring>& holes, const TriangulationPolygon& polygon,
                    bool checkCount = true, bool ringsMeetOnlyAtVertices = true) {
    int128 expected = Abs(TwiceArea(outer));
    size_t vertices = outer.size();
    std::set<Edge> constraints;
    const auto constrain = [&](const Ring& r) {
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            constraints.insert(MakeEdge(r[j], r[i]));
            constraints.insert(MakeEdge(r[i], r[j]));
        }
    };
    constrain(outer);
    for (const Ring& h : holes) {
        expected -= Abs(TwiceArea(h));
        vertices += h.size();
        constrain(h);
    }

    int128 covered = 0;
    std::map<Edge, int> directed;
    std::map<Edge, IntPoint> opposite;
    for (const auto& tri : polygon.triangles) {
        const IntPoint a = Grid(tri[0]), b = Grid(tri[1]), c = Grid(tri[2]);
        const int128 o = Orient(a, b, c);
        EXPECT_GT(o, 0) << "inverted or flat triangle";
        covered += o;
        for (const auto& [p, q, r] : {std::tuple{a, b, c}, std::tuple{b, c, a}, std::tuple{c, a, b}}) {
            ++directed[MakeEdge(p, q)];
            opposite[MakeEdge(p, q)] = r;
        }
    }
    EXPECT_TRUE(covered == expected) << "covered area differs from the shoelace area";
    if (checkCount) {
        EXPECT_EQ(polygon.triangles.size(), vertices + 2 * holes.size() - 2);
    }

    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1) << "overlapping triangles";
        const Edge reverse{edge.second, edge.first};
        const bool isConstraint = constraints.count(edge) > 0;
        if (!isConstraint && ringsMeetOnlyAtVertices) {
            EXPECT_EQ(directed.count(reverse), 1u) << "an inner edge with one side only";
            if (!directed.count(reverse)) continue;
            const IntPoint a(edge.first.first, edge.first.second), b(edge.second.first, edge.second.second);
            EXPECT_LE(InCircleSign(a, b, opposite[edge], opposite[reverse]), 0) << "not Delaunay";
        }
    }
}

// A star-shaped ring around (cx, cy) with radii in [rMin, rMax], counter-clockwise when `ccw`.
Ring Star(std::mt19937& random, long long cx, long long cy, double rMin, double rMax, int n, bool ccw) {
    std::uniform_real_distribution<double> radius(rMin, rMax), jitter(0.0, 0.8);
    Ring ring;
    for (int i = 0; i < n; ++i) {
        const double angle = (i + jitter(random)) * 2 * M_PI / n;
        const double r = radius(random);
        ring.emplace_back(cx + std::llround(r * std::cos(angle)), cy + std::llround(r * std::sin(angle)));
    }
    if (!ccw) std::reverse(ring.begin(), ring.end());
    return ring;
}

TEST(TriangulationPolygonTest, GeneratedPolygonsWithHoles) {
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const double scale = round % 3 == 0 ? 8192.0 * 100 : (round % 3 == 1 ? 37.0 : 8192.0 * 5000);
        // Eight or more outer points keep every chord outside the disk where the holes lie.
        const int n = 8 + round % 40;
        Ring outer = Star(random, 0, 0, 10 * scale, 14 * scale, n, round % 2 == 0);
        std::vector<Ring> holes;
        // Holes sit on a 3x3 grid inside the disk the outer ring never enters.
        const int holeCount = round % 5;
        for (int h = 0; h < holeCount; ++h) {
            const long long cx = static_cast<long long>(((h % 3) - 1) * 4 * scale);
            const long long cy = static_cast<long long>(((h / 3) - 1) * 4 * scale);
            holes.push_back(Star(random, cx, cy, 0.8 * scale, 1.6 * scale, 3 + (round + h) % 9, h % 2 == 1));
        }
        TriangulationPolygon polygon(outer);
        for (const Ring& h : holes) polygon.AddHole(h);
        polygon.RemoveDuplicateNeighborPoints();
        polygon.Simplify();
        polygon.Triangulate();
        ExpectValidCdt(polygon.Outer(), polygon.Holes(), polygon, polygon.Outer().size() == outer.size());
    }
}

// Star rings bent the way icon outlines come out of the clipper: a seam whose last corner lies a few
// grid units from the start, nearly in line with the first side; spikes a few units wide; a waist
// pinched to a few units. Every one must be covered exactly.
// No two sides cross or touch except neighbours at their shared corner (brute force: test rings are small).
bool IsSimple(const Ring& r) {
    const size_t n = r.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            const IntPoint &p = r[i], &q = r[(i + 1) % n], &a = r[j], &b = r[(j + 1) % n];
            const bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
            const int o1 = OrientSign(p, q, a), o2 = OrientSign(p, q, b), o3 = OrientSign(a, b, p),
                      o4 = OrientSign(a, b, q);
            if (!neighbours && o1 * o2 <= 0 && o3 * o4 <= 0) return false;
        }
    }
    return true;
}

void CheckBentStars(bool withSpikes) {
    std::mt19937 random(777);
    std::uniform_int_distribution<int> units(2, 9), side(-1, 1), width(1, 3);
    int checked = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const double scale = round % 2 == 0 ? 8192.0 : 8192.0 * 40;
        const int n = 12 + round % 30;
        Ring ring = Star(random, 0, 0, 10 * scale, 14 * scale, n, true);
        const auto along = [](const IntPoint& from, const IntPoint& to, double length) {
            const double dx = static_cast<double>(to.X - from.X), dy = static_cast<double>(to.Y - from.Y);
            const double d = std::hypot(dx, dy);
            return IntPoint(from.X + std::llround(dx / d * length), from.Y + std::llround(dy / d * length));
        };
        if ((round % 3 == 1) != withSpikes) continue;
        switch (round % 3) {
            case 0: {
                // The seam: a last corner just behind the start, on the first side's line or one unit off.
                IntPoint seam = along(ring[0], ring[1], -units(random));
                seam.Y += side(random);
                ring.push_back(seam);
                break;
            }
            case 1: {
                // Spikes from a few corners, out to twice the radius and back a few units further on.
                Ring spiked;
                for (size_t i = 0; i < ring.size(); ++i) {
                    spiked.push_back(ring[i]);
                    if (i % 4 != 1) continue;
                    spiked.emplace_back(ring[i].X * 2, ring[i].Y * 2);
                    spiked.push_back(along(ring[i], ring[(i + 1) % ring.size()], width(random)));
                }
                ring = spiked;
                break;
            }
            default: {
                // An hourglass: the two sides of the waist a few units apart.
                const long long w = static_cast<long long>(10 * scale), gap = width(random);
                ring = {{-w, -w}, {w, -w}, {gap, 0}, {w, w}, {-w, w}, {-gap, 0}};
                if (round % 2) ring.insert(ring.begin() + 3, {gap + 1, 1});
                break;
            }
        }
        // A spike beside a side that runs out along it can cross that side: such rings are not drawn.
        if (!IsSimple(ring)) continue;
        ++checked;
        TriangulationPolygon polygon(ring);
        polygon.RemoveDuplicateNeighborPoints();
        polygon.Simplify();
        EXPECT_NO_THROW(polygon.Triangulate());
        ExpectValidCdt(polygon.Outer(), {}, polygon);
    }
    EXPECT_GT(checked, 90);
}

TEST(TriangulationPolygonTest, SeamsAndPinches) { CheckBentStars(false); }

TEST(TriangulationPolygonTest, ThinSpikes) { CheckBentStars(true); }

TEST(TriangulationPolygonTest, DegenerateInputsTriangulateOrAreSkippedCleanly) {
    struct Case {
        const char* name;
        Ring outer;
        std::vector<Ring> holes;
        bool pointOnEdge = false;  // a ring point lies inside another ring's edge
    };
    const Case cases[] = {
        {"duplicates", {{0, 0}, {0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, {}},
        {"collinear", {{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}, {50, 100}, {0, 100}, {0, 50}}, {}},
        {"spike", {{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, 200}, {50, 100}, {0, 100}}, {}},
        {"flat", {{0, 0}, {10, 0}, {20, 0}}, {}},
        {"two points", {{0, 0}, {10, 0}}, {}},
        {"hole touching a vertex", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{{0, 0}, {50, 40}, {40, 50}}}},
        {"hole touching an edge", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{{50, 0}, {60, 30}, {40, 30}}}, true},
        {"two holes touching",
         {{0, 0}, {100, 0}, {100, 100}, {0, 100}},
         {{{20, 20}, {50, 50}, {20, 50}}, {{50, 50}, {80, 80}, {80, 50}}}},
        {"degenerate hole", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{{10, 10}, {20, 20}, {30, 30}}}},
        {"comb",
         {{0, 0},
          {60, 0},
          {60, 10},
          {50, 10},
          {50, 50},
          {40, 50},
          {40, 10},
          {30, 10},
          {30, 50},
          {20, 50},
          {20, 10},
          {10, 10},
          {10, 50},
          {0, 50}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriangulationPolygon polygon(c.outer);
        for (const Ring& h : c.holes) polygon.AddHole(h);
        polygon.RemoveDuplicateNeighborPoints();
        polygon.Simplify();
        EXPECT_NO_THROW(polygon.Triangulate());
        std::vector<Ring> kept;
        for (const Ring& h : polygon.Holes()) {
            if (h.size() >= 3) kept.push_back(h);
        }
        if (polygon.Outer().size() >= 3) {
            ExpectValidCdt(polygon.Outer(), kept, polygon, false, !c.pointOnEdge);
        } else {
            EXPECT_TRUE(polygon.triangles.empty());
        }
    }
}

TEST(TriangulationPolygonTest, AHoleThatCannotBeJoinedIsLeftOutAlone) {
    // A hole handed to the wrong outer ring lies outside it: the ring and its real hole still count.
    const Ring outer{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const Ring inside{{40, 40}, {40, 60}, {60, 60}, {60, 40}};
    TriangulationPolygon polygon(outer);
    polygon.AddHole(inside);
    polygon.AddHole({{200, 40}, {200, 60}, {220, 60}, {220, 40}});
    try {
        polygon.Triangulate();
        ADD_FAILURE() << "the left-out hole is not reported";
    } catch (const TriangulationException& e) {
        EXPECT_NE(std::string(e.what()).find("1 hole(s) could not be joined"), std::string::npos) << e.what();
    }
    ExpectValidCdt(outer, {inside}, polygon);
}

TEST(TriangulationPolygonTest, CleaningRules) {
    TriangulationPolygon polygon({{0, 0}, {0, 0}, {50, 0}, {100, 0}, {100, 100}, {100, 100}, {0, 100}, {0, 0}});
    polygon.RemoveDuplicateNeighborPoints();
    EXPECT_EQ(polygon.Outer().size(), 5u);
    polygon.Simplify();
    EXPECT_EQ(polygon.Outer(), (Ring{{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    EXPECT_EQ(polygon.ValidityProblem(), "");
    TriangulationPolygon flat({{0, 0}, {1, 1}, {2, 2}});
    flat.Simplify();
    EXPECT_EQ(flat.ValidityProblem(), "TooFewPoints");
}

TEST(TriangulationPolygonTest, CocircularPointsStayValid) {
    // A regular octagon: every diagonal choice is equally Delaunay, none may be inverted.
    Ring octagon;
    for (int i = 0; i < 8; ++i) {
        octagon.emplace_back(std::llround(1e6 * std::cos(i * M_PI / 4)), std::llround(1e6 * std::sin(i * M_PI / 4)));
    }
    TriangulationPolygon polygon(octagon);
    polygon.Triangulate();
    ExpectValidCdt(octagon, {}, polygon);
    // And a square grid of touching squares (many cocircular quadruples).
    Ring square{{0, 0}, {300, 0}, {300, 300}, {0, 300}};
    TriangulationPolygon withHole(square);
    withHole.AddHole({{100, 100}, {100, 200}, {200, 200}, {200, 100}});
    withHole.Triangulate();
    ExpectValidCdt(square, {{{100, 100}, {100, 200}, {200, 200}, {200, 100}}}, withHole);
}

TEST(TriangulationPolygonTest, LargeRingsStayFast) {
    // A 20,000-point circle (every vertex convex) and a 4,000-point saw-tooth (half reflex).
    Ring circle;
    for (int i = 0; i < 20000; ++i) {
        circle.emplace_back(std::llround(1e8 * std::cos(i * 2 * M_PI / 20000)),
                            std::llround(1e8 * std::sin(i * 2 * M_PI / 20000)));
    }
    TriangulationPolygon round(circle);
    round.Triangulate();
    EXPECT_EQ(round.triangles.size(), 19998u);

    Ring saw{{0, 0}};
    for (int i = 0; i < 2000; ++i) {
        saw.emplace_back(i * 20 + 10, 100);
        saw.emplace_back(i * 20 + 20, 0 + (i % 2));
    }
    saw.emplace_back(40000, -500);
    saw.emplace_back(0, -500);
    TriangulationPolygon teeth(saw);
    teeth.Triangulate();
    ExpectValidCdt(saw, {}, teeth);
}

}  // namespace
