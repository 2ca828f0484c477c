#include "vector_import/triangulation/triangulation_polygon.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "vector_import/matrix/fixed_point.h"
#include "vector_import/triangulation/exact_predicates.h"

namespace Meshform {

namespace {

using Point = ClipperLib::IntPoint;
using Ring = ClipperLib::Path;

int128 TwiceArea(const Ring& ring) {
    int128 sum = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        sum += static_cast<int128>(ring[j].X) * ring[i].Y - static_cast<int128>(ring[i].X) * ring[j].Y;
    }
    return sum;
}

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

bool StrictlyBetween(const Point& a, const Point& b, const Point& p) {
    // p on the open segment a-b (collinearity checked by the caller).
    if (p == a || p == b) return false;
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
}

// True when segments p-q and a-b meet anywhere except at a shared end point.
bool SegmentsConflict(const Point& p, const Point& q, const Point& a, const Point& b) {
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
    if (OrientSign(prev, cur, next) >= 0) {
        return OrientSign(cur, next, target) > 0 && OrientSign(prev, cur, target) > 0;
    }
    return OrientSign(cur, next, target) > 0 || OrientSign(prev, cur, target) > 0;
}

struct PointHash {
    size_t operator()(const Point& p) const {
        return std::hash<long long>()(p.X) ^ (std::hash<long long>()(p.Y) * 0x9E3779B97F4A7C15ULL);
    }
};

struct PointEqual {
    bool operator()(const Point& a, const Point& b) const { return a.X == b.X && a.Y == b.Y; }
};

// Splices every hole into the outer ring through a bridge to a vertex it can see.
class HoleJoiner {
public:
    HoleJoiner(const Ring& outer, std::vector<Ring> holes) : ring(outer), pending(std::move(holes)) {
        std::sort(pending.begin(), pending.end(),
                  [](const Ring& a, const Ring& b) { return RightmostX(a) > RightmostX(b); });
        // Within 2^30 of the origin a squared distance fits in 63 bits: no 128-bit products needed.
        constexpr long long SMALL = 1LL << 30;
        const auto small = [&](const Ring& r) {
            return std::all_of(r.begin(), r.end(), [&](const Point& p) {
                return p.X > -SMALL && p.X < SMALL && p.Y > -SMALL && p.Y < SMALL;
            });
        };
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

    // A hole no corner of which sees the ring (one handed to the wrong outer ring, say) is left out
    // alone: the outer ring and its other holes still count.
    Ring Join() {
        for (size_t h = 0; h < pending.size(); ++h) {
            if (!JoinHole(h)) ++unjoined;
        }
        return ring;
    }

    size_t unjoined = 0;

private:
    static long long RightmostX(const Ring& r) {
        long long x = r[0].X;
        for (const Point& p : r) x = std::max(x, p.X);
        return x;
    }

    bool Blocked(const Point& m, const Point& v, size_t fromHole) const {
        // Most edges are nowhere near the bridge: a box test spares them the exact predicates.
        const long long minX = std::min(m.X, v.X), maxX = std::max(m.X, v.X);
        const long long minY = std::min(m.Y, v.Y), maxY = std::max(m.Y, v.Y);
        const auto crosses = [&](const Ring& r) {
            for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
                const Point &a = r[j], &b = r[i];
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

    bool JoinHole(size_t h) {
        const Ring& hole = pending[h];
        const size_t n = hole.size();
        size_t mi = 0;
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
        for (size_t i : others) {
            if (JoinAt(h, i)) return true;
        }
        return false;
    }

    // A corner of the hole lying inside a side of the ring becomes a corner of the ring too, so that
    // the hole can touch the ring there.
    void SplitSideAt(const Point& m) {
        for (const Point& p : ring) {
            if (p == m) return;
        }
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            if (OrientSign(ring[j], ring[i], m) == 0 && StrictlyBetween(ring[j], ring[i], m)) {
                ring.insert(ring.begin() + static_cast<long>(i), m);
                return;
            }
        }
    }

    // Splices hole h in at its corner mi; false when that corner can reach no vertex of the ring.
    bool JoinAt(size_t h, size_t mi) {
        const Ring& hole = pending[h];
        const size_t n = hole.size();
        const Point m = hole[mi];
        const Point& mPrev = hole[(mi + n - 1) % n];
        const Point& mNext = hole[(mi + 1) % n];
        const size_t count = ring.size();

        // Nearest vertex first. The bridge is the first that passes in that order; vertices at one
        // distance are checked together, and when several of them pass, the choice among them is the
        // one the full sort by distance makes. The nearest few are found by plain scans (most holes
        // see one of them), the rest through a heap.
        const auto distanceTo = [&](size_t i) -> int128 {
            if (smallCoordinates) {
                const long long dx = ring[i].X - m.X, dy = ring[i].Y - m.Y;
                return dx * dx + dy * dy;
            }
            const int128 dx = static_cast<int128>(ring[i].X) - m.X, dy = static_cast<int128>(ring[i].Y) - m.Y;
            return dx * dx + dy * dy;
        };
        const auto passes = [&](size_t j) {
            const Point& v = ring[j];
            if (v == m) return true;
            const Point& vPrev = ring[(j + count - 1) % count];
            const Point& vNext = ring[(j + 1) % count];
            return InCone(vPrev, v, vNext, m) && InCone(mPrev, m, mNext, v) && !Blocked(m, v, h);
        };
        const auto choose = [&](const std::vector<size_t>& group) -> std::optional<size_t> {
            std::vector<size_t> passing;
            for (size_t j : group) {
                if (passes(j)) passing.push_back(j);
            }
            if (passing.empty()) return std::nullopt;
            return passing.size() == 1 ? passing[0] : FirstInSortedOrder(m, passing);
        };

        constexpr int SCANS = 8;
        std::optional<size_t> chosen;
        std::optional<int128> checkedUpTo;
        for (int scan = 0; scan < SCANS && !chosen; ++scan) {
            std::optional<int128> nearest;
            std::vector<size_t> group;
            for (size_t i = 0; i < count; ++i) {
                const int128 d = distanceTo(i);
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
        if (!chosen && checkedUpTo) {
            std::vector<std::pair<int128, size_t>> byDistance;
            for (size_t i = 0; i < count; ++i) {
                const int128 d = distanceTo(i);
                if (d > *checkedUpTo) byDistance.emplace_back(d, i);
            }
            const auto farther = [](const std::pair<int128, size_t>& a, const std::pair<int128, size_t>& b) {
                return a.first > b.first;
            };
            std::make_heap(byDistance.begin(), byDistance.end(), farther);
            size_t heapEnd = byDistance.size();
            while (heapEnd > 0 && !chosen) {
                const int128 distance = byDistance.front().first;
                std::vector<size_t> group;
                while (heapEnd > 0 && byDistance.front().first == distance) {
                    std::pop_heap(byDistance.begin(), byDistance.begin() + static_cast<long>(heapEnd), farther);
                    --heapEnd;
                    group.push_back(byDistance[heapEnd].second);
                }
                chosen = choose(group);
            }
        }
        if (!chosen) {
            const size_t before = ring.size();
            SplitSideAt(m);
            if (ring.size() == before) return false;
            return JoinAt(h, mi);
        }
        Splice(h, mi, *chosen);
        return true;
    }

    // The first of `passing` in the order a sort of the ring's vertex indices by distance from m
    // gives, ties included.
    size_t FirstInSortedOrder(const Point& m, const std::vector<size_t>& passing) const {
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

    void Splice(size_t h, size_t mi, size_t j) {
        const Ring& hole = pending[h];
        const size_t n = hole.size();
        const Point& v = ring[j];
        Ring merged(ring.begin(), ring.begin() + static_cast<long>(j) + 1);
        if (v == hole[mi]) {
            // The hole touches the ring here: enter it without a bridge.
            for (size_t k = 1; k < n; ++k) merged.push_back(hole[(mi + k) % n]);
        } else {
            for (size_t k = 0; k <= n; ++k) merged.push_back(hole[(mi + k) % n]);
        }
        merged.push_back(v);
        merged.insert(merged.end(), ring.begin() + static_cast<long>(j) + 1, ring.end());
        ring = std::move(merged);
    }

    struct Box {
        long long minX, minY, maxX, maxY;
    };

    Ring ring;
    std::vector<Ring> pending;
    std::vector<Box> pendingBoxes;
    bool smallCoordinates = false;
};

// Ear clipping of one ring (bridged holes included) into triangles of point indices.
class EarClipper {
public:
    explicit EarClipper(const Ring& ring)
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

    // Stops early once what is left has no area: the rest of the ring then only doubles back on
    // itself (a hole touching the ring at a point leaves such a slit).
    void Clip(std::vector<std::array<int, 3>>& out, size_t maxTriangles) {
        int remaining = static_cast<int>(points.size());
        int node = 0;
        int stall = 0;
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
        if (remaining == 3 && remainingArea > 0 &&
            OrientSign(points[prev[node]], points[node], points[next[node]]) > 0) {
            Emit(node, out);
        }
    }

private:
    void Emit(int node, std::vector<std::array<int, 3>>& out) {
        out.push_back({prev[node], node, next[node]});
        remainingArea -= Orient(points[prev[node]], points[node], points[next[node]]);
    }

    void UpdateReflex(int i) { reflex[i] = OrientSign(points[prev[i]], points[i], points[next[i]]) <= 0; }

    // Does reflex (or repeated) node r keep (a, b, c) from being an ear?
    bool Blocks(int r, int a, int b, int c) const {
        if ((!reflex[r] && !repeated[r]) || removed(r) || r == a || r == b || r == c) return false;
        const Point &pa = points[a], &pb = points[b], &pc = points[c];
        const Point& p = points[r];
        if (p == pa || p == pb || p == pc) {
            // Another pass through a corner: its edges must not enter the ear.
            const Point& from = p == pa ? pa : (p == pb ? pb : pc);
            const Point& left = p == pa ? pb : (p == pb ? pc : pa);
            const Point& right = p == pa ? pc : (p == pb ? pa : pb);
            for (const Point& x : {points[prev[r]], points[next[r]]}) {
                if (OrientSign(from, left, x) > 0 && OrientSign(right, from, x) > 0) return true;
            }
            return false;
        }
        return OrientSign(pa, pb, p) >= 0 && OrientSign(pb, pc, p) >= 0 && OrientSign(pc, pa, p) >= 0;
    }

    bool IsEar(int b) const {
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

    // Reflex points bucketed on a square grid of about one point a cell, for rings with many.
    void BuildGrid() {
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
        gridSpanX = static_cast<int128>(high.X) - gridMin.X + 1;
        gridSpanY = static_cast<int128>(high.Y) - gridMin.Y + 1;
        gridSize = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(reflexNodes.size()))));
        cellStart.assign(static_cast<size_t>(gridSize) * gridSize + 1, 0);
        for (int r : reflexNodes) ++cellStart[CellIndex(points[r]) + 1];
        for (size_t i = 1; i < cellStart.size(); ++i) cellStart[i] += cellStart[i - 1];
        cellItems.assign(reflexNodes.size(), 0);
        std::vector<int> fill(cellStart.begin(), cellStart.end() - 1);
        for (int r : reflexNodes) cellItems[fill[CellIndex(points[r])]++] = r;
    }

    // The cell column (or row) of a coordinate, clamped to the grid.
    int CellOf(long long v, long long low, int128 span) const {
        if (v <= low) return 0;
        const int128 cell = (static_cast<int128>(v) - low) * gridSize / span;
        return cell >= gridSize ? gridSize - 1 : static_cast<int>(cell);
    }

    int CellIndex(const Point& p) const {
        return CellOf(p.Y, gridMin.Y, gridSpanY) * gridSize + CellOf(p.X, gridMin.X, gridSpanX);
    }

    bool removed(int i) const { return next[i] < 0; }

    int Remove(int b) {
        const int a = prev[b], c = next[b];
        next[a] = c;
        prev[c] = a;
        next[b] = prev[b] = -1;
        reflex[b] = false;
        UpdateReflex(a);
        UpdateReflex(c);
        return a;
    }

    int Fallback(int start, std::vector<std::array<int, 3>>& out) {
        int node = start;
        do {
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

// Lawson flips until no unconstrained edge has its opposite point inside a circumcircle.
class DelaunayFlipper {
public:
    DelaunayFlipper(std::vector<Point> vertices, std::vector<std::array<int, 3>> triangles,
                    const std::unordered_set<unsigned long long>& constraints)
        : vertices(std::move(vertices)), tris(std::move(triangles)), constraints(constraints) {
        neighbors.assign(tris.size(), {-1, -1, -1});
        std::unordered_map<unsigned long long, std::pair<int, int>> edges;
        edges.reserve(tris.size() * 3);
        for (int t = 0; t < static_cast<int>(tris.size()); ++t) {
            for (int i = 0; i < 3; ++i) edges[Key(tris[t][i], tris[t][(i + 1) % 3])] = {t, i};
        }
        for (int t = 0; t < static_cast<int>(tris.size()); ++t) {
            for (int i = 0; i < 3; ++i) {
                const auto found = edges.find(Key(tris[t][(i + 1) % 3], tris[t][i]));
                if (found != edges.end()) neighbors[t][i] = found->second.first;
            }
        }
    }

    std::vector<std::array<int, 3>> Flip() {
        std::vector<std::pair<int, int>> stack;  // triangle, directed edge start vertex
        for (int t = 0; t < static_cast<int>(tris.size()); ++t) {
            for (int i = 0; i < 3; ++i) stack.emplace_back(t, tris[t][i]);
        }
        // Exact predicates guarantee termination; the cap only guards the long double fallback.
        size_t budget = 64 * tris.size() * tris.size() + 1024;
        while (!stack.empty() && budget-- > 0) {
            const auto [t, a] = stack.back();
            stack.pop_back();
            const int i = IndexOf(t, a);
            if (i < 0) continue;
            const int u = neighbors[t][i];
            if (u < 0) continue;
            const int b = tris[t][(i + 1) % 3], c = tris[t][(i + 2) % 3];
            if (constraints.count(UndirectedKey(a, b))) continue;
            const int j = IndexOf(u, b);
            if (j < 0 || tris[u][(j + 1) % 3] != a) continue;
            const int d = tris[u][(j + 2) % 3];
            const Point &pa = vertices[a], &pb = vertices[b], &pc = vertices[c], &pd = vertices[d];
            if (InCircleSign(pa, pb, pc, pd) <= 0) continue;
            if (OrientSign(pa, pd, pc) <= 0 || OrientSign(pd, pb, pc) <= 0) continue;

            // t = (a, b, c), u = (b, a, d)  ->  t = (a, d, c), u = (d, b, c)
            const int nTca = neighbors[t][(i + 2) % 3];  // across c-a
            const int nTbc = neighbors[t][(i + 1) % 3];  // across b-c
            const int nUad = neighbors[u][(j + 1) % 3];  // across a-d
            const int nUdb = neighbors[u][(j + 2) % 3];  // across d-b
            tris[t] = {a, d, c};
            neighbors[t] = {nUad, u, nTca};
            tris[u] = {d, b, c};
            neighbors[u] = {nUdb, nTbc, t};
            Relink(nUad, u, t);
            Relink(nTbc, t, u);
            stack.emplace_back(t, a);
            stack.emplace_back(t, c);
            stack.emplace_back(u, d);
            stack.emplace_back(u, b);
        }
        return std::move(tris);
    }

private:
    static unsigned long long Key(int a, int b) {
        return (static_cast<unsigned long long>(static_cast<unsigned>(a)) << 32) | static_cast<unsigned>(b);
    }
    static unsigned long long UndirectedKey(int a, int b) { return a < b ? Key(a, b) : Key(b, a); }

    int IndexOf(int t, int v) const {
        for (int i = 0; i < 3; ++i) {
            if (tris[t][i] == v) return i;
        }
        return -1;
    }

    void Relink(int outside, int from, int to) {
        if (outside < 0) return;
        for (int& n : neighbors[outside]) {
            if (n == from) n = to;
        }
    }

    std::vector<Point> vertices;
    std::vector<std::array<int, 3>> tris;
    std::vector<std::array<int, 3>> neighbors;
    const std::unordered_set<unsigned long long>& constraints;

public:
    static unsigned long long Constraint(int a, int b) { return UndirectedKey(a, b); }
};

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
    return {ToUserUnits(*corners[first]), ToUserUnits(*corners[(first + 1) % 3]),
            ToUserUnits(*corners[(first + 2) % 3])};
}

}  // namespace

TriangulationPolygon::Triangle TriangulationPolygon::TriangleOf(const Point& a, const Point& b, const Point& c) {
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
    if (outer.size() < 3) return "TooFewPoints";
    if (TwiceArea(outer) == 0) return "ZeroArea";
    for (const Ring& hole : holes) {
        if (hole.size() < 3) return "HoleTooFewPoints";
        if (TwiceArea(hole) == 0) return "HoleZeroArea";
    }
    return "";
}

void TriangulationPolygon::Triangulate(size_t maxTriangles) {
    triangles.clear();
    Ring ring = outer;
    RemoveDuplicates(ring);
    DropCollinear(ring);
    if (ring.size() < 3 || TwiceArea(ring) == 0) return;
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
        const auto [it, added] = ids.try_emplace(p, static_cast<int>(vertices.size()));
        if (added) vertices.push_back(p);
        return it->second;
    };
    std::unordered_set<unsigned long long> constraints;
    const auto constrain = [&](const Ring& r) {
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
        EarClipper(merged).Clip(clipped, maxTriangles);
    } catch (const TriangulationException& e) {
        fault = fault.empty() ? e.what() : fault + "; " + e.what();
    }

    std::vector<std::array<int, 3>> byId;
    byId.reserve(clipped.size());
    for (const auto& tri : clipped) byId.push_back({idOf(merged[tri[0]]), idOf(merged[tri[1]]), idOf(merged[tri[2]])});
    if (byId.size() <= maxTriangles) byId = DelaunayFlipper(vertices, std::move(byId), constraints).Flip();

    triangles.reserve(byId.size());
    for (const auto& tri : byId)
        triangles.push_back(StartingAtLowest(vertices[tri[0]], vertices[tri[1]], vertices[tri[2]]));
    if (!fault.empty()) throw TriangulationException(fault);
}

}  // namespace Meshform
