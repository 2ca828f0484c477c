#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "vector_import/triangulation/exact_predicates.h"

namespace Meshform {

// Ear clipping of one ring (bridged holes included) into triangles of point indices. Throws
// TriangulationException when no ear is left where one must be.
class EarClipper {
public:
    using Point = ClipperLib::IntPoint;
    using Ring = ClipperLib::Path;

    // Keeps a reference to `ring`, which must outlive the clipper.
    explicit EarClipper(const Ring& ring);

    // Stops early once what is left has no area: the rest of the ring then only doubles back on
    // itself (a hole touching the ring at a point leaves such a slit).
    void Clip(std::vector<std::array<int, 3>>& out, size_t maxTriangles);

private:
    void Emit(int node, std::vector<std::array<int, 3>>& out);

    void UpdateReflex(int i) { reflex[i] = OrientSign(points[prev[i]], points[i], points[next[i]]) <= 0; }

    // Does reflex (or repeated) node r keep (a, b, c) from being an ear?
    bool Blocks(int r, int a, int b, int c) const;
    bool IsEar(int b) const;
    // Reflex points bucketed on a square grid of about one point a cell, for rings with many.
    void BuildGrid();
    // The cell column (or row) of a coordinate, clamped to the grid.
    int CellOf(long long v, long long low, int128 span) const;
    int CellIndex(const Point& p) const;

    bool removed(int i) const { return next[i] < 0; }

    int Remove(int b);
    int Fallback(int start, std::vector<std::array<int, 3>>& out);

    const Ring& points;
    int128 remainingArea = 0;
    std::vector<int> next, prev;
    std::vector<char> reflex;
    std::vector<char> repeated;
    std::vector<int> reflexNodes;
    int gridSize = 0;  // 0: no grid, scan reflexNodes
    Point gridMin;
    int128 gridSpanX = 1, gridSpanY = 1;
    std::vector<int> cellStart, cellItems;
};

}  // namespace Meshform
