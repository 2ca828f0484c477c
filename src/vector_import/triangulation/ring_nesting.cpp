#include "vector_import/triangulation/triangulation_utility.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "vector_import/triangulation/exact_predicates.h"
#include "vector_import/triangulation/ring_geometry.h"

namespace Meshform {

namespace {

using namespace ClipperLib;

// A side of an input path with its box, grown by a grid unit (the strict pass also joins sides
// that round to the same column), along the sweep axis (lo, hi) and across it (low, high).
struct Span {
    cInt lo, hi, low, high;
    const IntPoint* from;
    const IntPoint* to;
    uint32_t path, index, sides;  // its place among the path's sides
};

bool Neighbours(const Span& a, const Span& b) {
    if (a.path != b.path) return false;
    const uint32_t gap = a.index > b.index ? a.index - b.index : b.index - a.index;
    return gap == 1 || gap + 1 == a.sides;
}

// Neighbours that double back along each other (a spike) meet as much as any two sides.
bool FoldsBack(const Span& a, const Span& b) {
    const int128 ax = static_cast<int128>(a.to->X) - a.from->X, ay = static_cast<int128>(a.to->Y) - a.from->Y;
    const int128 bx = static_cast<int128>(b.to->X) - b.from->X, by = static_cast<int128>(b.to->Y) - b.from->Y;
    return ax * by == ay * bx && ax * bx + ay * by < 0;
}

struct Box {
    cInt minX, minY, maxX, maxY;
    bool Holds(const Box& o) const { return minX <= o.minX && minY <= o.minY && maxX >= o.maxX && maxY >= o.maxY; }
};

Box BoxOf(const Path& ring) {
    Box box{ring[0].X, ring[0].Y, ring[0].X, ring[0].Y};
    for (const IntPoint& p : ring) {
        box.minX = std::min(box.minX, p.X);
        box.maxX = std::max(box.maxX, p.X);
        box.minY = std::min(box.minY, p.Y);
        box.maxY = std::max(box.maxY, p.Y);
    }
    return box;
}

// Judged as the clipper judges it: by the first corner of `inner` that is not on `outer`, and
// inside when all are.
bool Inside(const Path& inner, const Path& outer) {
    for (const IntPoint& p : inner) {
        const int where = PointInPolygon(p, outer);
        if (where != -1) return where == 1;
    }
    return true;
}

// Each ring's parent: the smallest ring of the other turn that holds it (rings that do not cross
// nest in a chain, turns alternating), or -1. Empty when that takes more than `budget` steps.
std::vector<int64_t> Parents(const Paths& rings, double budget) {
    const size_t count = rings.size();
    std::vector<double> size(count);
    std::vector<Box> boxes(count);
    std::vector<uint32_t> byTurn[2];  // holes, outer rings
    for (uint32_t i = 0; i < count; ++i) {
        const double area = Area(rings[i]);
        size[i] = std::fabs(area);
        boxes[i] = BoxOf(rings[i]);
        byTurn[area >= 0].push_back(i);  // the clipper's own test of a ring's turn
    }
    // Of rings alike in size (one met twice, where sides run back along themselves) the earlier
    // comes later here and holds the later: no ring holds itself.
    const auto before = [&](uint32_t a, uint32_t b) { return size[a] < size[b] || (size[a] == size[b] && a > b); };
    for (std::vector<uint32_t>& turn : byTurn) std::sort(turn.begin(), turn.end(), before);

    std::vector<int64_t> parent(count, -1);
    double work = 0;
    for (int kind = 0; kind < 2; ++kind) {
        const std::vector<uint32_t>& holders = byTurn[1 - kind];
        for (uint32_t x : byTurn[kind]) {
            auto y = std::upper_bound(holders.begin(), holders.end(), x, before);
            work += static_cast<double>(holders.end() - y);
            for (; y != holders.end(); ++y) {
                if (!boxes[*y].Holds(boxes[x])) continue;
                work += static_cast<double>(rings[*y].size());
                if (Inside(rings[x], rings[*y])) {
                    parent[x] = *y;
                    break;
                }
            }
            if (work > budget) return {};
        }
    }
    return parent;
}

}  // namespace

bool TriangulationUtility::SidesMeetOften(const PathRefs& paths, size_t limit) {
    const size_t sides = PointCount(paths);
    if (sides * (sides - 1) / 2 <= limit) return false;  // most shapes: too few sides to tell
    cInt minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const Path* path : paths) {
        for (const IntPoint& p : *path) {
            minX = first ? p.X : std::min(minX, p.X);
            maxX = first ? p.X : std::max(maxX, p.X);
            minY = first ? p.Y : std::min(minY, p.Y);
            maxY = first ? p.Y : std::max(maxY, p.Y);
            first = false;
        }
    }
    // Swept along the longer side of the drawing, where the sides spread out most.
    const bool alongX = maxX - minX >= maxY - minY;
    std::vector<Span> spans;
    for (uint32_t k = 0; k < paths.size(); ++k) {
        const Path& path = *paths[k];
        const size_t start = spans.size();
        for (size_t i = 0; i < path.size(); ++i) {
            const IntPoint &a = path[i], &b = path[(i + 1) % path.size()];
            if (a == b) continue;
            const cInt along0 = alongX ? a.X : a.Y, along1 = alongX ? b.X : b.Y;
            const cInt across0 = alongX ? a.Y : a.X, across1 = alongX ? b.Y : b.X;
            spans.push_back({std::min(along0, along1) - 1, std::max(along0, along1) + 1, std::min(across0, across1) - 1,
                             std::max(across0, across1) + 1, &a, &b, k, static_cast<uint32_t>(spans.size() - start),
                             0});
        }
        for (size_t i = start; i < spans.size(); ++i) spans[i].sides = static_cast<uint32_t>(spans.size() - start);
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
    // Sides that pile up along the sweep count as meeting often, whether or not they do.
    const size_t budget = 64 * spans.size() + 4096;
    size_t meetings = 0, work = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        for (size_t j = i + 1; j < spans.size() && spans[j].lo <= spans[i].hi; ++j) {
            if (++work > budget) return true;
            const Span &a = spans[i], &b = spans[j];
            if (b.low > a.high || b.high < a.low) continue;
            if (Neighbours(a, b) && !FoldsBack(a, b)) continue;
            if (++meetings > limit) return true;
        }
    }
    return false;
}

double TriangulationUtility::NestingWork(const PathRefs& loose) {
    std::unordered_map<IntPoint, uint32_t, PointHash> seen;
    double search = 0, twice = 0, widest = 0;
    for (const Path* ring : loose) {
        const double n = static_cast<double>(ring->size());
        search += n * n;
        widest = std::max(widest, n);
        for (const IntPoint& p : *ring) twice += seen[p]++ > 0;
    }
    const double rings = static_cast<double>(loose.size()) + twice;
    return search + twice * widest + rings * rings;
}

bool TriangulationUtility::NestRings(Paths& rings, PolyTree& tree) {
    const size_t count = rings.size();
    const std::vector<int64_t> parent = Parents(rings, nestingBudget);
    if (parent.size() != count) return false;

    // The tree can only be made by the clipper: it unions nested rectangles, one a ring, each with
    // the ring's turn and place in the tree, and their outlines are swapped for the rings. Siblings
    // are stacked upward in ring order (the sweep meets them bottom first, and the tree lists
    // children in the order met): the order the strict pass's own tree has.
    std::vector<std::vector<uint32_t>> children(count + 1);  // the last one: the top level
    for (uint32_t i = 0; i < count; ++i) children[parent[i] < 0 ? count : static_cast<size_t>(parent[i])].push_back(i);

    // Heights (a unit of room around and between children) from the leaves up, depths down.
    std::vector<cInt> height(count + 1, 1), depth(count + 1, 0), bottom(count + 1, 0);
    std::vector<uint32_t> visit{static_cast<uint32_t>(count)}, preorder;
    preorder.reserve(count + 1);
    while (!visit.empty()) {
        const uint32_t node = visit.back();
        visit.pop_back();
        preorder.push_back(node);
        for (uint32_t child : children[node]) {
            depth[child] = node == count ? 0 : depth[node] + 1;
            visit.push_back(child);
        }
    }
    cInt deepest = 0;
    for (auto it = preorder.rbegin(); it != preorder.rend(); ++it) {
        for (uint32_t child : children[*it]) height[*it] += height[child] + 1;
        if (*it != count) deepest = std::max(deepest, depth[*it]);
    }
    bottom[count] = height[count];
    for (uint32_t node : preorder) {
        cInt at = bottom[node] - 1;
        for (uint32_t child : children[node]) {
            bottom[child] = at;
            at -= height[child] + 1;
        }
    }

    Paths stand(count);
    std::vector<int64_t> ringAt(static_cast<size_t>(height[count]) + 1, -1);
    const cInt width = 2 * deepest + 2;
    for (uint32_t i = 0; i < count; ++i) {
        const cInt left = depth[i], right = width - depth[i], low = bottom[i], high = bottom[i] - height[i];
        stand[i] = {{left, high}, {right, high}, {right, low}, {left, low}};
        if (Orientation(stand[i]) != Orientation(rings[i])) std::reverse(stand[i].begin(), stand[i].end());
        ringAt[static_cast<size_t>(low)] = i;
    }
    Clipper clipper;
    clipper.AddPaths(stand, ptSubject, true);
    if (!clipper.Execute(ctUnion, tree, pftNonZero, pftNonZero)) return false;

    // Checked node by node before any outline is swapped: the tree must be the one asked for.
    std::unordered_map<const PolyNode*, int64_t> ringOf{{&tree, -1}};
    std::vector<PolyNode*> nodes;
    std::vector<const PolyNode*> stack{&tree};
    while (!stack.empty()) {
        const PolyNode* node = stack.back();
        stack.pop_back();
        int64_t previous = -1;
        for (PolyNode* child : node->Childs) {
            cInt low = child->Contour.empty() ? -1 : child->Contour[0].Y;
            for (const IntPoint& p : child->Contour) low = std::max(low, p.Y);
            const int64_t ring = low >= 0 && low < static_cast<cInt>(ringAt.size()) ? ringAt[low] : -1;
            if (child->Contour.size() != 4 || ring <= previous || parent[ring] != ringOf.at(node)) return false;
            previous = ring;
            ringOf[child] = ring;
            nodes.push_back(child);
            stack.push_back(child);
        }
    }
    if (nodes.size() != count) return false;
    for (PolyNode* node : nodes) node->Contour.swap(rings[static_cast<size_t>(ringOf.at(node))]);
    return true;
}

}  // namespace Meshform
