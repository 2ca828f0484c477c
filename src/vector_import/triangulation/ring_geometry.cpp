/*
 * Measures closed rings of grid points and strips redundant points in place, treating the last
 * point as joined to the first.
 */
#include "vector_import/triangulation/ring_geometry.h"

#include <utility>

namespace Meshform {

namespace {

using Point = ClipperLib::IntPoint;
using Ring = ClipperLib::Path;

}  // namespace

int128 TwiceArea(const Ring& ring) {
    int128 sum = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        // One factor is widened first so that the multiplication itself runs in 128 bits.
        sum += static_cast<int128>(ring[j].X) * ring[i].Y - static_cast<int128>(ring[i].X) * ring[j].Y;
    }
    return sum;
}

// The ring A, B, B, A becomes A, B; a ring of equal points keeps one.
void RemoveDuplicates(Ring& ring) {
    Ring kept;
    kept.reserve(ring.size());
    for (const Point& p : ring) {
        if (kept.empty() || !(kept.back() == p)) kept.push_back(p);
    }
    while (kept.size() > 1 && kept.front() == kept.back()) kept.pop_back();
    ring = std::move(kept);
}

// One pass with a stack, then the seam where the ring closes on itself.
void DropCollinear(Ring& ring) {
    if (ring.size() < 3) return;
    Ring kept;
    kept.reserve(ring.size());
    for (const Point& p : ring) {
        while (kept.size() >= 2 && OrientSign(kept[kept.size() - 2], kept.back(), p) == 0) kept.pop_back();
        kept.push_back(p);
    }
    bool changed = true;
    // Each removal gives the seam new neighbours, so both its corners are tested again: (2,0),
    // (4,0), (4,4), (0,4), (0,0) loses (2,0) only here.
    while (changed && kept.size() >= 3) {
        changed = false;
        const size_t n = kept.size();
        if (OrientSign(kept[n - 2], kept[n - 1], kept[0]) == 0) {
            kept.pop_back();
            changed = true;
        } else if (OrientSign(kept[n - 1], kept[0], kept[1]) == 0) {
            kept.erase(kept.begin());
            changed = true;
        }
    }
    if (kept.size() < 3) kept.clear();
    ring = std::move(kept);
}

}  // namespace Meshform
