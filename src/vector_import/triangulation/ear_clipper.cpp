/*
 * Cuts a ring of points into triangles by taking off one corner at a time. The ring is a doubly
 * linked list held in next and prev, where removed nodes have -1. Clip asks IsEar about the nodes
 * in turn, and an ear goes through Emit and then Remove, in that order because Emit still needs
 * the links. The nodes that can block an ear are gathered once by the constructor, in a grid when
 * there are many, and Blocks checks their current flags. The ring must have positive area, or
 * nothing is cut.
 */
#include "vector_import/triangulation/ear_clipper.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "vector_import/triangulation/ring_geometry.h"
#include "vector_import/triangulation/triangulation_polygon.h"

namespace Meshform {

EarClipper::EarClipper(const Ring& ring)
    : points(ring), next(ring.size()), prev(ring.size()), reflex(ring.size()), repeated(ring.size()) {
    const int n = static_cast<int>(ring.size());
    remainingArea = TwiceArea(ring);
    for (int i = 0; i < n; ++i) {
        next[i] = (i + 1) % n;
        prev[i] = (i + n - 1) % n;
    }
    // A point the ring passes twice (a bridge end, a touching hole) can lie inside an ear while
    // being convex where it stands, so such points are always checked.
    std::unordered_map<Point, int, PointHash, PointEqual> seen;
    for (int i = 0; i < n; ++i) ++seen[ring[i]];
    for (int i = 0; i < n; ++i) {
        UpdateReflex(i);
        repeated[i] = seen[ring[i]] > 1;
        if (reflex[i] || repeated[i]) reflexNodes.push_back(i);
    }
    BuildGrid();
}

void EarClipper::Clip(std::vector<std::array<int, 3>>& out, size_t maxTriangles) {
    int remaining = static_cast<int>(points.size());
    int node = 0;
    int stall = 0;
    // With a cap of 10 the loop may go on until out holds 11, counting any triangles it came with.
    while (remaining > 3 && remainingArea > 0 && out.size() <= maxTriangles) {
        if (IsEar(node)) {
            Emit(node, out);
            node = Remove(node);
            --remaining;
            stall = 0;
            continue;
        }
        node = next[node];
        if (++stall < remaining) continue;
        // A full turn without an ear: degenerate input. Remove one point so the loop must end.
        node = Fallback(node, out);
        --remaining;
        stall = 0;
    }
    if (remaining == 3 && remainingArea > 0 && OrientSign(points[prev[node]], points[node], points[next[node]]) > 0) {
        Emit(node, out);
    }
}

void EarClipper::Emit(int node, std::vector<std::array<int, 3>>& out) {
    out.push_back({prev[node], node, next[node]});
    // Both figures are twice the area: a 10 by 10 square starts at 200 and its first ear takes off
    // 100.
    remainingArea -= Orient(points[prev[node]], points[node], points[next[node]]);
}

bool EarClipper::Blocks(int r, int a, int b, int c) const {
    if ((!reflex[r] && !repeated[r]) || removed(r) || r == a || r == b || r == c) return false;
    const Point &pa = points[a], &pb = points[b], &pc = points[c];
    const Point& p = points[r];
    if (p == pa || p == pb || p == pc) {
        // Another pass through a corner: its edges must not enter the ear.
        const Point& from = p == pa ? pa : (p == pb ? pb : pc);
        const Point& left = p == pa ? pb : (p == pb ? pc : pa);
        const Point& right = p == pa ? pc : (p == pb ? pa : pb);
        for (const Point& x : {points[prev[r]], points[next[r]]}) {
            // Blocks when a neighbour lies strictly within the ear's angle at the shared corner.
            // For the ear (0, 0), (4, 0), (0, 4), another pass through (0, 0) heading to (1, 1)
            // blocks; one heading to (5, 0), along the side, does not.
            if (OrientSign(from, left, x) > 0 && OrientSign(right, from, x) > 0) return true;
        }
        return false;
    }
    // Points on the ear's border block too.
    return OrientSign(pa, pb, p) >= 0 && OrientSign(pb, pc, p) >= 0 && OrientSign(pc, pa, p) >= 0;
}

bool EarClipper::IsEar(int b) const {
    const int a = prev[b], c = next[b];
    const Point &pa = points[a], &pb = points[b], &pc = points[c];
    if (OrientSign(pa, pb, pc) <= 0) return false;
    if (gridSize == 0) {
        for (int r : reflexNodes) {
            if (Blocks(r, a, b, c)) return false;
        }
        return true;
    }
    // Only the cells under the ear's bounding box can hold a point inside it.
    const int x0 = CellOf(std::min({pa.X, pb.X, pc.X}), gridMin.X, gridSpanX);
    const int x1 = CellOf(std::max({pa.X, pb.X, pc.X}), gridMin.X, gridSpanX);
    const int y0 = CellOf(std::min({pa.Y, pb.Y, pc.Y}), gridMin.Y, gridSpanY);
    const int y1 = CellOf(std::max({pa.Y, pb.Y, pc.Y}), gridMin.Y, gridSpanY);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const int cell = y * gridSize + x;
            for (int k = cellStart[cell]; k < cellStart[cell + 1]; ++k) {
                if (Blocks(cellItems[k], a, b, c)) return false;
            }
        }
    }
    return true;
}

void EarClipper::BuildGrid() {
    constexpr size_t GRID_FROM = 48;
    if (reflexNodes.size() < GRID_FROM) return;
    gridMin = points[reflexNodes[0]];
    Point high = gridMin;
    for (int r : reflexNodes) {
        gridMin.X = std::min(gridMin.X, points[r].X);
        gridMin.Y = std::min(gridMin.Y, points[r].Y);
        high.X = std::max(high.X, points[r].X);
        high.Y = std::max(high.Y, points[r].Y);
    }
    // The + 1 keeps the span above zero when all points share a coordinate, and 128 bits hold a
    // difference that could overflow 64.
    gridSpanX = static_cast<int128>(high.X) - gridMin.X + 1;
    gridSpanY = static_cast<int128>(high.Y) - gridMin.Y + 1;
    gridSize = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(reflexNodes.size()))));
    cellStart.assign(static_cast<size_t>(gridSize) * gridSize + 1, 0);
    // Counting sort: counts go one slot up, so that the running sum turns 2, 0, 3 into the starts
    // 0, 2, 2, 5.
    for (int r : reflexNodes) ++cellStart[CellIndex(points[r]) + 1];
    for (size_t i = 1; i < cellStart.size(); ++i) cellStart[i] += cellStart[i - 1];
    cellItems.assign(reflexNodes.size(), 0);
    std::vector<int> fill(cellStart.begin(), cellStart.end() - 1);
    for (int r : reflexNodes) cellItems[fill[CellIndex(points[r])]++] = r;
}

int EarClipper::CellOf(long long v, long long low, int128 span) const {
    if (v <= low) return 0;
    // With span 100 and 10 cells, an offset of 57 falls in cell 5 and one of 250 is clamped to 9.
    // Clamping keeps the order, so an ear's cell range covers every listed point in its box.
    const int128 cell = (static_cast<int128>(v) - low) * gridSize / span;
    return cell >= gridSize ? gridSize - 1 : static_cast<int>(cell);
}

int EarClipper::CellIndex(const Point& p) const {
    return CellOf(p.Y, gridMin.Y, gridSpanY) * gridSize + CellOf(p.X, gridMin.X, gridSpanX);
}

int EarClipper::Remove(int b) {
    const int a = prev[b], c = next[b];
    next[a] = c;
    prev[c] = a;
    // The -1 makes Blocks skip b wherever the list or grid still names it. Only the corners at a
    // and c change, so only their flags are renewed.
    next[b] = prev[b] = -1;
    reflex[b] = false;
    UpdateReflex(a);
    UpdateReflex(c);
    return a;
}

int EarClipper::Fallback(int start, std::vector<std::array<int, 3>>& out) {
    int node = start;
    do {
        // Zero-area corners go first, since dropping one loses no area; only then is a convex
        // corner cut although IsEar refused it.
        if (OrientSign(points[prev[node]], points[node], points[next[node]]) == 0) return Remove(node);
        node = next[node];
    } while (node != start);
    do {
        if (OrientSign(points[prev[node]], points[node], points[next[node]]) > 0) {
            Emit(node, out);
            return Remove(node);
        }
        node = next[node];
    } while (node != start);
    throw TriangulationException("no ear left in a ring of " + std::to_string(points.size()) + " points");
}

}  // namespace Meshform
