#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "vector_import/attributes/import_utilities.h"

namespace Meshform {

class TriangulationException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A polygon with holes on the 1/8192 fixed-point grid, and its constrained Delaunay triangulation.
// Every predicate works on the integer coordinates, so duplicate, collinear and touching points
// are decided exactly; points become doubles (user units) only in the output.
class TriangulationPolygon {
public:
    using Ring = ClipperLib::Path;
    using Triangle = std::array<TriangulationPoint, 3>;

    explicit TriangulationPolygon(Ring outer);

    void AddHole(Ring hole);

    // Drops each point equal to its predecessor (around the ring).
    void RemoveDuplicateNeighborPoints();
    // Drops points that lie on the line through their neighbours (spikes included).
    void Simplify();
    // Empty when nothing looks wrong; otherwise the name of the first problem found.
    std::string ValidityProblem() const;

    // Fills `triangles`. Rings with fewer than three points (or no area) give nothing; a fault
    // throws TriangulationException, keeping the triangles made before it. Once more than
    // `maxTriangles` are made it stops there, unflipped: the caller has no room for them anyway.
    void Triangulate(size_t maxTriangles = SIZE_MAX);

    // The triangulation of a lone triangle: counter-clockwise (x right, y up) and starting at its
    // lowest point, exactly as Triangulate() gives it.
    static Triangle TriangleOf(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b,
                               const ClipperLib::IntPoint& c);

    const Ring& Outer() const { return outer; }
    const std::vector<Ring>& Holes() const { return holes; }

    std::vector<Triangle> triangles;

private:
    Ring outer;
    std::vector<Ring> holes;
};

}  // namespace Meshform
