#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>
#include <polyclipping/clipper.hpp>

#include "vector_import/attributes/graphical_attributes.h"
#include "vector_import/attributes/transform_attributes.h"
#include "vector_import/reader/svg_element.h"

namespace Meshform {

class SVGElement;

// A document may produce at most this many vertices (21,844 triangles).
constexpr size_t MAX_MESH_VERTICES = 65534;

// The three output lists every shape appends to.
struct MeshBuffers {
    std::vector<glm::vec3> meshVertices;
    std::vector<int> meshTriangles;
    std::vector<Color> meshVertexColors;

    // Past the limit the build fails anyway, so the walk stops early instead of growing further.
    bool Full() const { return meshVertices.size() > MAX_MESH_VERTICES; }

    // Room for `vertices` (within the limit), so that the lists need not regrow and copy themselves.
    void Reserve(size_t vertices) {
        vertices = std::min(vertices, MAX_MESH_VERTICES + 3);
        meshVertices.reserve(vertices);
        meshTriangles.reserve(vertices);
        meshVertexColors.reserve(vertices);
    }
};

// Bounds on one walk over the tree. `use` can repeat subtrees and reach its own ancestors, so
// depth and the total number of visits are limited; a document that hits a limit fails.
struct WalkGuard {
    static constexpr int MAX_DEPTH = 1000;
    static constexpr long long MAX_VISITS = 250'000;
    long long visits = 0;
    // Outline points handed to the clipper so far (fill, stroke, stencils and their intersections),
    // each use counted: the visit limit alone lets a costly visit repeated under 30,000 different
    // transforms run for seconds. A point costs about half a microsecond; the 25,781 icons of the
    // public sets need at most 2,285.
    static constexpr long long MAX_CLIPPED_POINTS = 1'000'000;
    long long clippedPoints = 0;
    // Counts `points` against the limit; fails the import past it.
    void Charge(size_t points);
    // Tells walks apart, so that what one walk kept for its revisits is never taken for another's.
    const unsigned long long walk = NextWalk();

    static unsigned long long NextWalk();
};

// The merged state in force for one element.
class CascadeContext {
public:
    GraphicalAttributes graphicalAttributes = GraphicalAttributes::CreateDefault();
    TransformAttributes transformAttributes = TransformAttributes::CreateDefault();

    CascadeContext() = default;
    std::shared_ptr<ClipperLib::PolyTree> clipStencil;

    // Shared by every context of one walk: made by the first GatherElement when absent, and owned by
    // the context that call returns. The walk makes and drops contexts innermost first, so the plain
    // link of an inner context never outlives the owner (and costs no atomic count an element).
    WalkGuard* guard = nullptr;
    std::shared_ptr<WalkGuard> ownGuard;
    int depth = 0;

    // The context of `element` under this (its parent's) context. Fails the import when the walk
    // goes too deep or too long.
    CascadeContext GatherElement(SVGElement& element) const;

    // Gives `combinedContext` this context's stencil, intersected with the element's own clip path.
    void GatherClipStencil(CascadeContext& combinedContext, SVGElement& element) const;

    // The merged transform's entries, bit for bit: what a revisit compares.
    std::array<uint64_t, 9> TransformBits() const;
    // The state a stencil built in this context depends on.
    StencilState StencilStateHere() const;

private:
    explicit CascadeContext(const GraphicalAttributes& inherited) : graphicalAttributes(inherited) {}
};

// The number of points of a polygon tree's contours.
size_t PointCount(const ClipperLib::PolyTree& tree);

// Everything a shape's triangles depend on besides the shape itself and the walk's settings, compared
// bit for bit: in an equal state a shape gives the same triangles, so a revisit through `use` repeats
// its last output instead of clipping and triangulating again. The stencil is held, so that its
// address cannot be taken by another one while it is compared.
struct ShapeDrawState {
    unsigned long long walk = 0;
    const MeshBuffers* mesh = nullptr;
    std::shared_ptr<ClipperLib::PolyTree> stencil;
    std::array<uint64_t, 9> transform{};
    std::array<uint32_t, 14> paint{};

    static ShapeDrawState Of(const CascadeContext& context, const MeshBuffers& mesh);
    bool SameAs(const ShapeDrawState& other) const {
        return walk == other.walk && mesh == other.mesh && stencil == other.stencil && transform == other.transform &&
               paint == other.paint;
    }
};

}  // namespace Meshform
