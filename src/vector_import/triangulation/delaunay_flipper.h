#pragma once

#include <array>
#include <unordered_set>
#include <vector>

#include <polyclipping/clipper.hpp>

namespace Meshform {

// Lawson flips until no unconstrained edge has its opposite point inside a circumcircle.
class DelaunayFlipper {
public:
    using Point = ClipperLib::IntPoint;

    // `triangles` index `vertices`; `constraints` holds the Constraint() of every edge that must stay,
    // and must outlive the flipper.
    DelaunayFlipper(std::vector<Point> vertices, std::vector<std::array<int, 3>> triangles,
                    const std::unordered_set<unsigned long long>& constraints);

    std::vector<std::array<int, 3>> Flip();

    // The key of the edge between vertices a and b, either way round.
    static unsigned long long Constraint(int a, int b) { return UndirectedKey(a, b); }

private:
    static unsigned long long Key(int a, int b) {
        return (static_cast<unsigned long long>(static_cast<unsigned>(a)) << 32) | static_cast<unsigned>(b);
    }
    static unsigned long long UndirectedKey(int a, int b) { return a < b ? Key(a, b) : Key(b, a); }

    int IndexOf(int t, int v) const;
    void Relink(int outside, int from, int to);

    std::vector<Point> vertices;
    std::vector<std::array<int, 3>> tris;
    std::vector<std::array<int, 3>> neighbors;
    const std::unordered_set<unsigned long long>& constraints;
};

}  // namespace Meshform
