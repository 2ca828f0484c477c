#include "delaunay.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace {

__extension__ typedef __int128 Wide;

// > 0 when c lies left of a->b.
Wide Orient(const GridPoint& a, const GridPoint& b, const GridPoint& c) {
    return Wide(int64_t(b.x) - a.x) * (int64_t(c.y) - a.y) - Wide(int64_t(b.y) - a.y) * (int64_t(c.x) - a.x);
}

// > 0 when d lies strictly inside the circle through the counter-clockwise a, b, c.
bool InCircle(const GridPoint& a, const GridPoint& b, const GridPoint& c, const GridPoint& d) {
    const int64_t adx = int64_t(a.x) - d.x, ady = int64_t(a.y) - d.y;
    const int64_t bdx = int64_t(b.x) - d.x, bdy = int64_t(b.y) - d.y;
    const int64_t cdx = int64_t(c.x) - d.x, cdy = int64_t(c.y) - d.y;
    const Wide ad = Wide(adx) * adx + Wide(ady) * ady;
    const Wide bd = Wide(bdx) * bdx + Wide(bdy) * bdy;
    const Wide cd = Wide(cdx) * cdx + Wide(cdy) * cdy;
    const Wide det = ad * (Wide(bdx) * cdy - Wide(cdx) * bdy) - bd * (Wide(adx) * cdy - Wide(cdx) * ady) +
                     cd * (Wide(adx) * bdy - Wide(bdx) * ady);
    return det > 0;
}

struct Triangle {
    std::array<int32_t, 3> v;  // counter-clockwise
    std::array<int32_t, 3> n;  // neighbour across the edge opposite v[i], -1 outside
    bool alive = true;
};

class Mesh {
public:
    explicit Mesh(std::vector<GridPoint> points) : points_(std::move(points)) {}

    std::vector<GridPoint> points_;
    std::vector<Triangle> triangles_;
    std::vector<int32_t> free_;

    int32_t Add(int32_t a, int32_t b, int32_t c) {
        Triangle t{{a, b, c}, {-1, -1, -1}, true};
        if (!free_.empty()) {
            const int32_t slot = free_.back();
            free_.pop_back();
            triangles_[slot] = t;
            return slot;
        }
        triangles_.push_back(t);
        return static_cast<int32_t>(triangles_.size() - 1);
    }

    // Walks from `start` to a triangle holding p (on its boundary counts).
    int32_t Locate(int32_t start, const GridPoint& p) const {
        int32_t t = start;
        for (size_t steps = 0; steps <= triangles_.size() * 3 + 8; ++steps) {
            const Triangle& tri = triangles_[t];
            int32_t next = -1;
            for (int i = 0; i < 3 && next < 0; ++i) {
                const GridPoint& a = points_[tri.v[(i + 1) % 3]];
                const GridPoint& b = points_[tri.v[(i + 2) % 3]];
                if (Orient(a, b, p) < 0) next = tri.n[i];
            }
            if (next < 0) return t;
            t = next;
        }
        throw std::logic_error("triangulation walk did not end");
    }

    std::vector<int32_t> cavity_, stack_;
    struct Edge {
        int32_t a, b, outside;
    };
    std::vector<Edge> rim_;
    std::vector<int32_t> mark_;  // per triangle: the insertion that claimed it
    std::vector<int32_t> byStart_, byEnd_;

    int32_t Insert(int32_t point, int32_t start, int32_t stamp) {
        const GridPoint& p = points_[point];
        const int32_t first = Locate(start, p);
        cavity_.clear();
        rim_.clear();
        stack_.assign(1, first);
        if (mark_.size() < triangles_.size()) mark_.resize(triangles_.size() + 64, -1);
        mark_[first] = stamp;
        while (!stack_.empty()) {
            const int32_t t = stack_.back();
            stack_.pop_back();
            cavity_.push_back(t);
            const Triangle& tri = triangles_[t];
            for (int i = 0; i < 3; ++i) {
                const int32_t o = tri.n[i];
                if (o >= 0 && mark_[o] == stamp) continue;
                const bool inside = o >= 0 && InCircle(points_[triangles_[o].v[0]], points_[triangles_[o].v[1]],
                                                       points_[triangles_[o].v[2]], p);
                if (inside) {
                    mark_[o] = stamp;
                    stack_.push_back(o);
                } else {
                    rim_.push_back({tri.v[(i + 1) % 3], tri.v[(i + 2) % 3], o});
                }
            }
        }
        // Claimed triangles are marked before they are walked, so a rim edge never faces a triangle
        // that joins the cavity later.
        for (int32_t t : cavity_) {
            triangles_[t].alive = false;
            free_.push_back(t);
        }
        int32_t last = -1;
        for (const Edge& e : rim_) {
            const int32_t t = Add(e.a, e.b, point);
            if (mark_.size() < triangles_.size()) mark_.resize(triangles_.size() + 64, -1);
            mark_[t] = -1;
            Triangle& tri = triangles_[t];
            tri.n[2] = e.outside;
            if (e.outside >= 0) {
                Triangle& out = triangles_[e.outside];
                for (int i = 0; i < 3; ++i) {
                    if (out.v[(i + 1) % 3] == e.b && out.v[(i + 2) % 3] == e.a) out.n[i] = t;
                }
            }
            byStart_[e.a] = t;
            byEnd_[e.b] = t;
            last = t;
        }
        for (const Edge& e : rim_) {
            const int32_t t = byStart_[e.a];
            Triangle& tri = triangles_[t];
            tri.n[0] = byStart_[e.b];  // across b-p: the new triangle that starts at b
            tri.n[1] = byEnd_[e.a];    // across p-a: the new triangle that ends at a
        }
        return last;
    }
};

}  // namespace

std::vector<std::array<int32_t, 3>> Triangulate(const std::vector<GridPoint>& input) {
    constexpr int32_t LIMIT = 1 << 20;
    for (const GridPoint& p : input) {
        if (p.x < 0 || p.y < 0 || p.x >= LIMIT || p.y >= LIMIT) throw std::invalid_argument("point off the grid");
    }
    const int32_t n = static_cast<int32_t>(input.size());
    std::vector<GridPoint> points = input;
    // The enclosing triangle: far enough out that the circles of flat triangles along the border
    // do not reach it (the triangle count is checked by the caller), near enough for 128-bit
    // predicates.
    // 2^29 out: differences stay within 2^31, so the circle test's terms stay within 2^125.
    constexpr int32_t FAR = 1 << 29;
    points.push_back({-FAR, -FAR});
    points.push_back({FAR, -FAR});
    points.push_back({LIMIT / 2, FAR});
    Mesh mesh(std::move(points));
    mesh.byStart_.assign(n + 3, -1);
    mesh.byEnd_.assign(n + 3, -1);
    int32_t current = mesh.Add(n, n + 1, n + 2);

    // Inserting in a snaking row order keeps every walk short.
    std::vector<int32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    int32_t maxY = 1;
    for (const GridPoint& p : input) maxY = std::max(maxY, p.y + 1);
    const int64_t rows = std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(static_cast<double>(n) / 2.0)));
    auto rowOf = [&](int32_t i) { return static_cast<int64_t>(input[i].y) * rows / maxY; };
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        const int64_t ra = rowOf(a), rb = rowOf(b);
        if (ra != rb) return ra < rb;
        const bool backwards = ra % 2 == 1;
        if (input[a].x != input[b].x) return backwards ? input[a].x > input[b].x : input[a].x < input[b].x;
        return input[a].y < input[b].y;
    });
    int32_t stamp = 0;
    for (int32_t i : order) current = mesh.Insert(i, current, stamp++);

    std::vector<std::array<int32_t, 3>> result;
    result.reserve(2 * static_cast<size_t>(n));
    for (const Triangle& t : mesh.triangles_) {
        if (!t.alive || t.v[0] >= n || t.v[1] >= n || t.v[2] >= n) continue;
        result.push_back(t.v);
    }
    return result;
}
