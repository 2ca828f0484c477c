#include "vector_import/triangulation/triangulation_utility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vector_import/triangulation/exact_predicates.h"
#include "vector_import/triangulation/ring_geometry.h"

namespace Meshform {

namespace {

using namespace ClipperLib;

// The strict pass acts where two sides the sweep meets round to the same column (within a grid unit
// of each other) and where a top corner lies on a flat side; a few units of room is well clear of both.
constexpr double CLEARANCE = 4;

// One side of an output ring, from a corner to the next.
struct Side {
    const IntPoint* from;
    const IntPoint* to;
};

// Also no corner on the line through its neighbours: one is kept only where shapes meet along a
// side, where the pass may add a top corner of the input to that side a second time.
bool NoCornerTwice(const TriangulationUtility::PathRefs& output, size_t points) {
    std::unordered_set<IntPoint, PointHash> seen;
    seen.reserve(points);
    for (const Path* ring : output) {
        const size_t n = ring->size();
        for (size_t i = 0; i < n; ++i) {
            const IntPoint &p = (*ring)[(i + n - 1) % n], &v = (*ring)[i], &q = (*ring)[(i + 1) % n];
            if (!seen.insert(v).second) return false;
            if (Orient(p, v, q) == 0) return false;
        }
    }
    return true;
}

// A spike's two sides, at the first sweep line past its tip, must be more than the room apart: the
// pass would cut the tip off where they round to the same column.
bool SpikesWideEnough(const TriangulationUtility::PathRefs& output, const std::vector<cInt>& lines) {
    for (const Path* ring : output) {
        const size_t n = ring->size();
        if (n < 3) continue;
        for (size_t i = 0; i < n; ++i) {
            const IntPoint& v = (*ring)[i];
            const IntPoint& p = (*ring)[(i + n - 1) % n];
            const IntPoint& q = (*ring)[(i + 1) % n];
            cInt line;
            if (p.Y > v.Y && q.Y > v.Y) {
                line = *std::upper_bound(lines.begin(), lines.end(), v.Y);
            } else if (p.Y < v.Y && q.Y < v.Y) {
                line = *(std::lower_bound(lines.begin(), lines.end(), v.Y) - 1);
            } else {
                continue;
            }
            const double h = static_cast<double>(line - v.Y);
            const double xp = static_cast<double>(p.X - v.X) * h / static_cast<double>(p.Y - v.Y);
            const double xq = static_cast<double>(q.X - v.X) * h / static_cast<double>(q.Y - v.Y);
            if (std::fabs(xp - xq) <= CLEARANCE) return false;
        }
    }
    return true;
}

bool Near(const IntPoint& p, const Side& side) {
    const double ax = static_cast<double>(side.from->X - p.X), ay = static_cast<double>(side.from->Y - p.Y);
    const double dx = static_cast<double>(side.to->X - side.from->X),
                 dy = static_cast<double>(side.to->Y - side.from->Y);
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? -(ax * dx + ay * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double cx = ax + t * dx, cy = ay + t * dy;
    return cx * cx + cy * cy <= CLEARANCE * CLEARANCE;
}

// No corner of the input or the output within the room of an output side it does not end. Sides
// are cut into pieces no longer than a cell and filed under every cell their piece comes near; a
// corner is checked against the sides of its own cell. Too much work for the cells proves nothing.
bool CornersClearOfSides(const TriangulationUtility::PathRefs& output, const TriangulationUtility::PathRefs& inputs,
                         size_t points) {
    std::vector<Side> sides;
    sides.reserve(points);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    const auto grow = [&](const IntPoint& p) {
        minX = std::min(minX, static_cast<double>(p.X));
        maxX = std::max(maxX, static_cast<double>(p.X));
        minY = std::min(minY, static_cast<double>(p.Y));
        maxY = std::max(maxY, static_cast<double>(p.Y));
    };
    size_t corners = 0;
    for (const Path* ring : output) {
        for (size_t i = 0; i < ring->size(); ++i) {
            sides.push_back({&(*ring)[i], &(*ring)[(i + 1) % ring->size()]});
            grow((*ring)[i]);
        }
        corners += ring->size();
    }
    for (const Path* path : inputs) {
        for (const IntPoint& p : *path) grow(p);
        corners += path->size();
    }
    if (sides.empty()) return true;
    const double items = static_cast<double>(corners + sides.size());
    const double cell = std::max(4 * CLEARANCE, std::sqrt(std::max(1.0, (maxX - minX) * (maxY - minY)) / items));
    const double rows = std::floor((maxY - minY + 2 * CLEARANCE) / cell) + 2;
    const double budget = 16 * items + 4096;

    std::vector<size_t> cuts(sides.size());
    double pieces = 0;
    for (size_t i = 0; i < sides.size(); ++i) {
        const double dx = static_cast<double>(sides[i].to->X - sides[i].from->X);
        const double dy = static_cast<double>(sides[i].to->Y - sides[i].from->Y);
        pieces += std::max(1.0, std::ceil(std::hypot(dx, dy) / cell));
        if (pieces > budget) return false;
        cuts[i] = static_cast<size_t>(std::max(1.0, std::ceil(std::hypot(dx, dy) / cell)));
    }
    const auto column = [&](double x) { return std::floor((x - minX + CLEARANCE) / cell); };
    const auto row = [&](double y) { return std::floor((y - minY + CLEARANCE) / cell); };
    const auto key = [&](double c, double r) { return static_cast<uint64_t>(c * rows + r); };

    std::vector<std::pair<uint64_t, uint32_t>> filed;
    filed.reserve(static_cast<size_t>(pieces) * 4);
    for (size_t i = 0; i < sides.size(); ++i) {
        const double x0 = static_cast<double>(sides[i].from->X), y0 = static_cast<double>(sides[i].from->Y);
        const double dx = static_cast<double>(sides[i].to->X) - x0, dy = static_cast<double>(sides[i].to->Y) - y0;
        for (size_t k = 0; k < cuts[i]; ++k) {
            const double t0 = static_cast<double>(k) / cuts[i], t1 = static_cast<double>(k + 1) / cuts[i];
            const double ax = x0 + t0 * dx, bx = x0 + t1 * dx, ay = y0 + t0 * dy, by = y0 + t1 * dy;
            const double c0 = column(std::min(ax, bx) - CLEARANCE - 1), c1 = column(std::max(ax, bx) + CLEARANCE + 1);
            const double r0 = row(std::min(ay, by) - CLEARANCE - 1), r1 = row(std::max(ay, by) + CLEARANCE + 1);
            for (double c = c0; c <= c1; ++c) {
                for (double r = r0; r <= r1; ++r) filed.emplace_back(key(c, r), static_cast<uint32_t>(i));
            }
        }
    }
    std::sort(filed.begin(), filed.end());
    filed.erase(std::unique(filed.begin(), filed.end()), filed.end());

    double work = 0;
    const auto clear = [&](const IntPoint& p) {
        const uint64_t here = key(column(static_cast<double>(p.X)), row(static_cast<double>(p.Y)));
        auto it = std::lower_bound(filed.begin(), filed.end(), std::make_pair(here, uint32_t{0}));
        for (; it != filed.end() && it->first == here; ++it) {
            const Side& side = sides[it->second];
            if (p == *side.from || p == *side.to) continue;
            if (Near(p, side)) return false;
            work += 1;
        }
        return work <= 4 * budget;
    };
    for (const Path* ring : output) {
        for (const IntPoint& p : *ring) {
            if (!clear(p)) return false;
        }
    }
    for (const Path* path : inputs) {
        for (const IntPoint& p : *path) {
            if (!clear(p)) return false;
        }
    }
    return true;
}

}  // namespace

bool TriangulationUtility::StrictPassChangesNothing(const PathRefs& output, const PathRefs& inputs) {
    const size_t points = PointCount(output);
    if (!NoCornerTwice(output, points)) return false;
    std::vector<cInt> lines;
    lines.reserve(points + PointCount(inputs));
    for (const PathRefs* paths : {&output, &inputs}) {
        for (const Path* path : *paths) {
            for (const IntPoint& p : *path) lines.push_back(p.Y);
        }
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return SpikesWideEnough(output, lines) && CornersClearOfSides(output, inputs, points);
}

}  // namespace Meshform
