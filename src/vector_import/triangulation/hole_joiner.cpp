/*
 * Turns an outer ring and its holes into one closed ring that visits each joined hole through a
 * bridge walked both ways. The constructor orders the holes by their rightmost x and boxes them;
 * Join then takes them in that order, and each splice enlarges the ring that the next hole is
 * tested against. For a hole corner, ring vertices are tried by growing distance until one passes
 * the cone and crossing tests. The outer ring must run counter-clockwise and the holes clockwise,
 * so that the free area is on the left of both.
 */
#include "vector_import/triangulation/hole_joiner.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>

#include "vector_import/triangulation/exact_predicates.h"

namespace Meshform {

namespace {

using Point = ClipperLib::IntPoint;

// The bounds are inclusive because a horizontal or vertical segment has no extent in one axis; the
// end points are already excluded by then.
bool StrictlyBetween(const Point& a, const Point& b, const Point& p) {
    // p on the open segment a-b (collinearity checked by the caller).
    if (p == a || p == b) return false;
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

// True when segments p-q and a-b meet anywhere except at a shared end point.
bool SegmentsConflict(const Point& p, const Point& q, const Point& a, const Point& b) {
    // Each sign tells the side of one segment's line on which an end of the other lies, with 0 for
    // on the line. A proper crossing needs opposite signs in both pairs; the zero cases below
    // catch an end that touches the inside of the other segment.
    const int o1 = OrientSign(p, q, a), o2 = OrientSign(p, q, b);
    const int o3 = OrientSign(a, b, p), o4 = OrientSign(a, b, q);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    if (o1 == 0 && StrictlyBetween(p, q, a)) return true;
    if (o2 == 0 && StrictlyBetween(p, q, b)) return true;
    if (o3 == 0 && StrictlyBetween(a, b, p)) return true;
    if (o4 == 0 && StrictlyBetween(a, b, q)) return true;
    // Collinear and overlapping beyond a shared end point.
    if (o1 == 0 && o2 == 0 && (a == p || a == q) && (b == p || b == q)) return true;
    return false;
}

// Is `target` inside the cone that the ring's interior makes at `cur` (interior on the left)?
bool InCone(const Point& prev, const Point& cur, const Point& next, const Point& target) {
    // At a convex or straight corner the target must be left of both edges. The test is strict, so
    // a target in line with an edge is refused.
    if (OrientSign(prev, cur, next) >= 0) {
        return OrientSign(cur, next, target) > 0 && OrientSign(prev, cur, target) > 0;
    }
    // At a reflex corner, left of either edge is enough. With prev (-1,0), cur (0,0) and next
    // (0,-1), the target (1,-1) is right of the first edge but left of the second, and it is
    // inside.
    return OrientSign(cur, next, target) > 0 || OrientSign(prev, cur, target) > 0;
}

}  // namespace

// Each hole needs at least one point, since its first point seeds the box. The boxes are filled
// after the sort because Blocked pairs pendingBoxes[h] with pending[h] by index.
HoleJoiner::HoleJoiner(const Ring& outer, std::vector<Ring> holes) : ring(outer), pending(std::move(holes)) {
    std::sort(pending.begin(), pending.end(),
              [](const Ring& a, const Ring& b) { return RightmostX(a) > RightmostX(b); });
    // Within 2^30 of the origin a squared distance fits in 63 bits: no 128-bit products needed.
    constexpr long long SMALL = 1LL << 30;
    const auto small = [&](const Ring& r) {
        return std::all_of(r.begin(), r.end(),
                           [&](const Point& p) { return p.X > -SMALL && p.X < SMALL && p.Y > -SMALL && p.Y < SMALL; });
    };
    // The flag stays valid while the ring grows, because each point added later is a corner of one
    // of the holes checked here.
    smallCoordinates = small(ring) && std::all_of(pending.begin(), pending.end(), small);
    pendingBoxes.reserve(pending.size());
    for (const Ring& hole : pending) {
        Box box{hole[0].X, hole[0].Y, hole[0].X, hole[0].Y};
        for (const Point& p : hole) {
            box.minX = std::min(box.minX, p.X);
            box.minY = std::min(box.minY, p.Y);
            box.maxX = std::max(box.maxX, p.X);
            box.maxY = std::max(box.maxY, p.Y);
        }
        pendingBoxes.push_back(box);
    }
}

// Meant to run once per object: pending is kept, so a second call would splice the same holes in
// again.
HoleJoiner::Ring HoleJoiner::Join() {
    for (size_t h = 0; h < pending.size(); ++h) {
        if (!JoinHole(h)) ++unjoined;
    }
    return ring;
}

long long HoleJoiner::RightmostX(const Ring& r) {
    long long x = r[0].X;
    for (const Point& p : r) x = std::max(x, p.X);
    return x;
}

// Tests the bridge against the current ring and the holes from fromHole on. Earlier holes are
// either part of the ring already or were left out. The hole being joined is included, so a bridge
// cannot cut through its own hole.
bool HoleJoiner::Blocked(const Point& m, const Point& v, size_t fromHole) const {
    // Most edges are nowhere near the bridge: a box test spares them the exact predicates.
    const long long minX = std::min(m.X, v.X), maxX = std::max(m.X, v.X);
    const long long minY = std::min(m.Y, v.Y), maxY = std::max(m.Y, v.Y);
    const auto crosses = [&](const Ring& r) {
        // Starting j at the last point makes the closing edge the first one tested.
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            const Point &a = r[j], &b = r[i];
            // The comparisons are strict, so an edge whose box merely touches the bridge's box
            // still gets the exact test.
            if (std::max(a.X, b.X) < minX || std::min(a.X, b.X) > maxX || std::max(a.Y, b.Y) < minY ||
                std::min(a.Y, b.Y) > maxY) {
                continue;
            }
            if (SegmentsConflict(m, v, a, b)) return true;
        }
        return false;
    };
    if (crosses(ring)) return true;
    for (size_t h = fromHole; h < pending.size(); ++h) {
        const Box& box = pendingBoxes[h];
        if (box.maxX < minX || box.minX > maxX || box.maxY < minY || box.minY > maxY) continue;
        if (crosses(pending[h])) return true;
    }
    return false;
}

bool HoleJoiner::JoinHole(size_t h) {
    const Ring& hole = pending[h];
    const size_t n = hole.size();
    size_t mi = 0;
    // Among corners with the same largest x, the lowest one wins.
    for (size_t i = 1; i < n; ++i) {
        if (hole[i].X > hole[mi].X || (hole[i].X == hole[mi].X && hole[i].Y < hole[mi].Y)) mi = i;
    }
    if (JoinAt(h, mi)) return true;
    // The rightmost corner sees nothing (it lies on the ring's side, say): any other corner will do.
    std::vector<size_t> others;
    for (size_t i = 0; i < n; ++i) {
        if (i != mi) others.push_back(i);
    }
    std::sort(others.begin(), others.end(), [&](size_t a, size_t b) {
        return hole[a].X > hole[b].X || (hole[a].X == hole[b].X && hole[a].Y < hole[b].Y);
    });
    // A failed JoinAt leaves the ring as it was, so the corners can be tried one after another.
    for (size_t i : others) {
        if (JoinAt(h, i)) return true;
    }
    return false;
}

void HoleJoiner::SplitSideAt(const Point& m) {
    for (const Point& p : ring) {
        if (p == m) return;
    }
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        // For the side (0,0)-(10,0) and m = (4,0), the point goes in before index i, between the
        // two ends. When i is 0 it lands at the front, which in a closed ring is still between the
        // last point and the first. The loop must end here, as the insertion shifts the indices.
        if (OrientSign(ring[j], ring[i], m) == 0 && StrictlyBetween(ring[j], ring[i], m)) {
            ring.insert(ring.begin() + static_cast<long>(i), m);
            return;
        }
    }
}

int128 HoleJoiner::DistanceSquared(size_t i, const Point& m) const {
    // Coordinate differences are below 2^31 here, so each square is below 2^62 and the sum below
    // 2^63.
    if (smallCoordinates) {
        const long long dx = ring[i].X - m.X, dy = ring[i].Y - m.Y;
        return dx * dx + dy * dy;
    }
    const int128 dx = static_cast<int128>(ring[i].X) - m.X, dy = static_cast<int128>(ring[i].Y) - m.Y;
    return dx * dx + dy * dy;
}

// Nearest vertex first. The bridge is the first that passes in that order; vertices at one
// distance are checked together, and when several of them pass, the choice among them is the
// one the full sort by distance makes. The nearest few are found by plain scans (most holes
// see one of them), the rest through a heap.
bool HoleJoiner::JoinAt(size_t h, size_t mi) {
    const Ring& hole = pending[h];
    const size_t n = hole.size();
    const Point m = hole[mi];
    const Point& mPrev = hole[(mi + n - 1) % n];
    const Point& mNext = hole[(mi + 1) % n];
    const size_t count = ring.size();

    const auto passes = [&](size_t j) {
        const Point& v = ring[j];
        // A ring vertex at the same place as the corner needs no bridge, so neither the cones nor
        // the crossings matter.
        if (v == m) return true;
        const Point& vPrev = ring[(j + count - 1) % count];
        const Point& vNext = ring[(j + 1) % count];
        // A point that earlier bridges put into the ring twice has different neighbours at each
        // copy, and the cone test picks the copy that opens towards m. The cones also come first
        // because they cost a few products, while Blocked walks the edges.
        return InCone(vPrev, v, vNext, m) && InCone(mPrev, m, mNext, v) && !Blocked(m, v, h);
    };
    const Chooser choose = [&](const std::vector<size_t>& group) -> std::optional<size_t> {
        std::vector<size_t> passing;
        for (size_t j : group) {
            if (passes(j)) passing.push_back(j);
        }
        if (passing.empty()) return std::nullopt;
        return passing.size() == 1 ? passing[0] : FirstInSortedOrder(m, passing);
    };

    std::optional<int128> checkedUpTo;
    std::optional<size_t> chosen = ChooseAmongNearest(m, choose, checkedUpTo);
    // When the scans have already used up all distances, this finds an empty heap and returns
    // nothing.
    if (!chosen && checkedUpTo) chosen = ChooseBeyond(m, choose, *checkedUpTo);
    if (!chosen) {
        const size_t before = ring.size();
        SplitSideAt(m);
        if (ring.size() == before) return false;
        // The whole search restarts because count and the neighbour indices belong to the shorter
        // ring. It ends at once: m is now a ring vertex at distance 0, which passes.
        return JoinAt(h, mi);
    }
    Splice(h, mi, *chosen);
    return true;
}

std::optional<size_t> HoleJoiner::ChooseAmongNearest(const Point& m, const Chooser& choose,
                                                     std::optional<int128>& checkedUpTo) const {
    constexpr int SCANS = 8;
    const size_t count = ring.size();
    std::optional<size_t> chosen;
    for (int scan = 0; scan < SCANS && !chosen; ++scan) {
        std::optional<int128> nearest;
        std::vector<size_t> group;
        for (size_t i = 0; i < count; ++i) {
            const int128 d = DistanceSquared(i, m);
            // Skipping what was already checked makes each scan find the next larger distance. For
            // distances 5, 3, 3, 9 the first scan gathers indices 1 and 2, the second index 0.
            if (checkedUpTo && d <= *checkedUpTo) continue;
            if (!nearest || d < *nearest) {
                nearest = d;
                group.clear();
            }
            if (d == *nearest) group.push_back(i);
        }
        if (!nearest) break;
        chosen = choose(group);
        checkedUpTo = nearest;
    }
    return chosen;
}

std::optional<size_t> HoleJoiner::ChooseBeyond(const Point& m, const Chooser& choose, int128 checkedUpTo) const {
    std::vector<std::pair<int128, size_t>> byDistance;
    for (size_t i = 0; i < ring.size(); ++i) {
        const int128 d = DistanceSquared(i, m);
        if (d > checkedUpTo) byDistance.emplace_back(d, i);
    }
    // The standard heap keeps its largest element in front, so the reversed comparison brings the
    // nearest vertex there.
    const auto farther = [](const std::pair<int128, size_t>& a, const std::pair<int128, size_t>& b) {
        return a.first > b.first;
    };
    std::make_heap(byDistance.begin(), byDistance.end(), farther);
    size_t heapEnd = byDistance.size();
    std::optional<size_t> chosen;
    while (heapEnd > 0 && !chosen) {
        const int128 distance = byDistance.front().first;
        std::vector<size_t> group;
        // The heapEnd test must come first: popping the last element leaves it in front, still at
        // the same distance.
        while (heapEnd > 0 && byDistance.front().first == distance) {
            // pop_heap moves the nearest entry to the end of the range, where it is read once
            // heapEnd has been lowered.
            std::pop_heap(byDistance.begin(), byDistance.begin() + static_cast<long>(heapEnd), farther);
            --heapEnd;
            group.push_back(byDistance[heapEnd].second);
        }
        chosen = choose(group);
    }
    return chosen;
}

// std::sort does not keep equal elements in order, so where ties land can depend on the whole
// input. That is why all ring vertices are sorted and not just the passing ones; the order inside
// passing has no effect.
size_t HoleJoiner::FirstInSortedOrder(const Point& m, const std::vector<size_t>& passing) const {
    std::vector<int128> distances(ring.size());
    for (size_t i = 0; i < ring.size(); ++i) {
        const int128 dx = static_cast<int128>(ring[i].X) - m.X, dy = static_cast<int128>(ring[i].Y) - m.Y;
        distances[i] = dx * dx + dy * dy;
    }
    std::vector<size_t> order(ring.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return distances[a] < distances[b]; });
    for (size_t j : order) {
        if (std::find(passing.begin(), passing.end(), j) != passing.end()) return j;
    }
    return passing[0];
}

// Joining the hole P Q R at P to vertex B of the ring A B C gives A B P Q R P B C, two entries
// more than the points of both. If P and B coincide, it gives A B Q R B C.
void HoleJoiner::Splice(size_t h, size_t mi, size_t j) {
    const Ring& hole = pending[h];
    const size_t n = hole.size();
    const Point& v = ring[j];
    Ring merged(ring.begin(), ring.begin() + static_cast<long>(j) + 1);
    if (v == hole[mi]) {
        // The hole touches the ring here: enter it without a bridge.
        for (size_t k = 1; k < n; ++k) merged.push_back(hole[(mi + k) % n]);
    } else {
        // The bound is k <= n so that the corner comes up again at the end, as the start of the
        // way back.
        for (size_t k = 0; k <= n; ++k) merged.push_back(hole[(mi + k) % n]);
    }
    merged.push_back(v);
    merged.insert(merged.end(), ring.begin() + static_cast<long>(j) + 1, ring.end());
    // The ring is replaced only now, because v refers into the old one and is still read above.
    ring = std::move(merged);
}

}  // namespace Meshform
