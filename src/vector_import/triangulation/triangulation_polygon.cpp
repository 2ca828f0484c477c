/*
 * Turns an outer ring and its holes into counter-clockwise triangles. The cleaned rings are joined
 * into one ring, ear clipping cuts that ring, and edge flipping then rearranges the triangles
 * while the rings' own edges stay fixed. Points are identified by their integer coordinates
 * throughout, so corners that the joined ring visits twice count as one vertex. Triangulate cleans
 * copies and leaves the stored rings alone, whereas RemoveDuplicateNeighborPoints and Simplify
 * edit them in place.
 */
#include "vector_import/triangulation/triangulation_polygon.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "vector_import/matrix/fixed_point.h"
#include "vector_import/triangulation/delaunay_flipper.h"
#include "vector_import/triangulation/ear_clipper.h"
#include "vector_import/triangulation/exact_predicates.h"
#include "vector_import/triangulation/hole_joiner.h"
#include "vector_import/triangulation/ring_geometry.h"

namespace Meshform {

namespace {

using Point = ClipperLib::IntPoint;
using Ring = ClipperLib::Path;

TriangulationPoint ToUserUnits(const Point& p) {
    return TriangulationPoint{static_cast<double>(p.X) / FIXED_POINT_SCALE,
                              static_cast<double>(p.Y) / FIXED_POINT_SCALE};
}

// Every triangle starts at its lowest point (smallest y, then x), for a stable order.
TriangulationPolygon::Triangle StartingAtLowest(const Point& a, const Point& b, const Point& c) {
    const Point* corners[3] = {&a, &b, &c};
    int first = 0;
    for (int i = 1; i < 3; ++i) {
        const Point &p = *corners[i], &q = *corners[first];
        if (p.Y < q.Y || (p.Y == q.Y && p.X < q.X)) first = i;
    }
    // Rotating keeps the winding: when c is lowest the result is c, a, b, never a mirrored order.
    return {ToUserUnits(*corners[first]), ToUserUnits(*corners[(first + 1) % 3]),
            ToUserUnits(*corners[(first + 2) % 3])};
}

}  // namespace

TriangulationPolygon::Triangle TriangulationPolygon::TriangleOf(const Point& a, const Point& b, const Point& c) {
    // Swapping the last two corners turns a clockwise triple round: (0,0), (0,8192), (8192,0)
    // comes out as (0,0), (1,0), (0,1). A triple without area keeps its order.
    return OrientSign(a, b, c) >= 0 ? StartingAtLowest(a, b, c) : StartingAtLowest(a, c, b);
}

TriangulationPolygon::TriangulationPolygon(Ring outerRing) : outer(std::move(outerRing)) {}

void TriangulationPolygon::AddHole(Ring hole) { holes.push_back(std::move(hole)); }

void TriangulationPolygon::RemoveDuplicateNeighborPoints() {
    RemoveDuplicates(outer);
    for (Ring& hole : holes) RemoveDuplicates(hole);
}

void TriangulationPolygon::Simplify() {
    DropCollinear(outer);
    for (Ring& hole : holes) DropCollinear(hole);
}

std::string TriangulationPolygon::ValidityProblem() const {
    // The rings are judged as stored, without cleaning, so repeated points still count towards the
    // three.
    if (outer.size() < 3) return "TooFewPoints";
    if (TwiceArea(outer) == 0) return "ZeroArea";
    for (const Ring& hole : holes) {
        if (hole.size() < 3) return "HoleTooFewPoints";
        if (TwiceArea(hole) == 0) return "HoleZeroArea";
    }
    return "";
}

void TriangulationPolygon::Triangulate(size_t maxTriangles) {
    // Cleared before any early return, so a degenerate ring leaves an empty list and not the last
    // run's triangles.
    triangles.clear();
    Ring ring = outer;
    RemoveDuplicates(ring);
    DropCollinear(ring);
    // Tested after the cleaning, which can itself take a ring below three points.
    if (ring.size() < 3 || TwiceArea(ring) == 0) return;
    // The outer ring must run counter-clockwise and the holes clockwise, so that the joined ring
    // keeps the filled area on one side.
    if (TwiceArea(ring) < 0) std::reverse(ring.begin(), ring.end());
    if (ring.size() == 3 && holes.empty()) {
        // Most pieces of a low-poly picture: a lone triangle is its own triangulation.
        triangles.push_back(StartingAtLowest(ring[0], ring[1], ring[2]));
        return;
    }

    // Constraint edges are the rings' own edges, between points identified by their coordinates.
    std::unordered_map<Point, int, PointHash, PointEqual> ids;
    std::vector<Point> vertices;
    const auto idOf = [&](const Point& p) {
        // The size is read before the point is appended, so a new id is the point's index in
        // `vertices`; a known point keeps its first id.
        const auto [it, added] = ids.try_emplace(p, static_cast<int>(vertices.size()));
        if (added) vertices.push_back(p);
        return it->second;
    };
    std::unordered_set<unsigned long long> constraints;
    const auto constrain = [&](const Ring& r) {
        // Starting j at the last point includes the closing edge: three points give 2-0, 0-1 and
        // 1-2.
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            constraints.insert(DelaunayFlipper::Constraint(idOf(r[j]), idOf(r[i])));
        }
    };
    constrain(ring);

    std::vector<Ring> cleanHoles;
    for (Ring hole : holes) {
        RemoveDuplicates(hole);
        DropCollinear(hole);
        if (hole.size() < 3 || TwiceArea(hole) == 0) continue;
        if (TwiceArea(hole) > 0) std::reverse(hole.begin(), hole.end());
        constrain(hole);
        cleanHoles.push_back(std::move(hole));
    }

    std::string fault;
    Ring merged = ring;
    if (!cleanHoles.empty()) {
        HoleJoiner joiner(ring, std::move(cleanHoles));
        merged = joiner.Join();
        if (joiner.unjoined > 0) {
            fault =
                std::to_string(joiner.unjoined) + " hole(s) could not be joined to their outer ring and were left out";
        }
    }
    std::vector<std::array<int, 3>> clipped;
    try {
        // `clipped` is filled by reference, so the ears cut before a throw are still there to be
        // output.
        EarClipper(merged).Clip(clipped, maxTriangles);
    } catch (const TriangulationException& e) {
        fault = fault.empty() ? e.what() : fault + "; " + e.what();
    }

    std::vector<std::array<int, 3>> byId;
    byId.reserve(clipped.size());
    // Clipped indices are positions in `merged`, where a joined corner can occur twice. Going
    // through ids lets triangles on both sides of a join share an edge, which is not a constraint
    // and may be flipped.
    for (const auto& tri : clipped) byId.push_back({idOf(merged[tri[0]]), idOf(merged[tri[1]]), idOf(merged[tri[2]])});
    if (byId.size() <= maxTriangles) byId = DelaunayFlipper(vertices, std::move(byId), constraints).Flip();

    triangles.reserve(byId.size());
    for (const auto& tri : byId)
        triangles.push_back(StartingAtLowest(vertices[tri[0]], vertices[tri[1]], vertices[tri[2]]));
    // Thrown last, so the caller can catch it and still use `triangles`.
    if (!fault.empty()) throw TriangulationException(fault);
}

}  // namespace Meshform
