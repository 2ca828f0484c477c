#pragma once

#include <cstddef>
#include <functional>

#include <polyclipping/clipper.hpp>

#include "vector_import/triangulation/exact_predicates.h"

namespace Meshform {

// Points of the fixed-point grid as keys of hashed containers.
struct PointHash {
    size_t operator()(const ClipperLib::IntPoint& p) const {
        return std::hash<long long>()(p.X) ^ (std::hash<long long>()(p.Y) * 0x9E3779B97F4A7C15ULL);
    }
};

struct PointEqual {
    bool operator()(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) const {
        return a.X == b.X && a.Y == b.Y;
    }
};

// Twice the ring's signed area, exactly: positive when it turns counter-clockwise (x right, y up).
int128 TwiceArea(const ClipperLib::Path& ring);

// Drops each point equal to its predecessor (around the ring).
void RemoveDuplicates(ClipperLib::Path& ring);

// Drops points that lie on the line through their neighbours (spikes included); a ring left with
// fewer than three points is emptied.
void DropCollinear(ClipperLib::Path& ring);

}  // namespace Meshform
