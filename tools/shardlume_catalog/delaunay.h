#pragma once

#include <array>
#include <cstdint>
#include <vector>

// A Delaunay triangulation of points on an integer grid (Bowyer-Watson with exact predicates).
// Coordinates must lie in [0, 1 << 20) and be distinct. Triangles come back counter-clockwise
// (y up) as indices into `points`, covering their convex hull.
struct GridPoint {
    int32_t x = 0;
    int32_t y = 0;
};

std::vector<std::array<int32_t, 3>> Triangulate(const std::vector<GridPoint>& points);
