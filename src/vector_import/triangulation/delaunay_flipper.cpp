/*
 * Improves a finished triangulation by swapping the shared edge of two triangles where the
 * circumcircle test asks for it. The constructor records which triangle lies across each edge;
 * Flip then works through a stack of edges, updating triangles and neighbour links together. Slot
 * i of both arrays belongs to the edge from corner i to the next corner, and the triangles must
 * wind with positive orientation.
 */
#include "vector_import/triangulation/delaunay_flipper.h"

#include <unordered_map>
#include <utility>

#include "vector_import/triangulation/exact_predicates.h"

namespace Meshform {

DelaunayFlipper::DelaunayFlipper(std::vector<Point> vertices, std::vector<std::array<int, 3>> triangles,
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
            // Triangles sharing an edge run it in opposite directions, so (0, 1, 2) finds (2, 1,
            // 3) by looking up 2->1 for its edge 1->2.
            const auto found = edges.find(Key(tris[t][(i + 1) % 3], tris[t][i]));
            if (found != edges.end()) neighbors[t][i] = found->second.first;
        }
    }
}

std::vector<std::array<int, 3>> DelaunayFlipper::Flip() {
    std::vector<std::pair<int, int>> stack;  // triangle, directed edge start vertex
    for (int t = 0; t < static_cast<int>(tris.size()); ++t) {
        for (int i = 0; i < 3; ++i) stack.emplace_back(t, tris[t][i]);
    }
    // Exact predicates guarantee termination; the cap only guards the long double fallback.
    size_t budget = 64 * tris.size() * tris.size() + 1024;
    while (!stack.empty() && budget-- > 0) {
        const auto [t, a] = stack.back();
        stack.pop_back();
        // Earlier flips may have moved this vertex to another slot or taken it out of t, so its
        // slot is looked up afresh.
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
        // Zero means four points on one circle, where flipping gains nothing and could go back and
        // forth.
        if (InCircleSign(pa, pb, pc, pd) <= 0) continue;
        // Both new triangles must have positive area, which fails when the quadrilateral is not
        // strictly convex.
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
        // Only these two outer triangles change partner; those across c-a and d-b still border t
        // and u.
        Relink(nUad, u, t);
        Relink(nTbc, t, u);
        // The four outer edges now face a different point and are tested again.
        stack.emplace_back(t, a);
        stack.emplace_back(t, c);
        stack.emplace_back(u, d);
        stack.emplace_back(u, b);
    }
    // Moves the member out, so a flipper can run only once.
    return std::move(tris);
}

int DelaunayFlipper::IndexOf(int t, int v) const {
    for (int i = 0; i < 3; ++i) {
        if (tris[t][i] == v) return i;
    }
    return -1;
}

void DelaunayFlipper::Relink(int outside, int from, int to) {
    if (outside < 0) return;
    for (int& n : neighbors[outside]) {
        if (n == from) n = to;
    }
}

}  // namespace Meshform
