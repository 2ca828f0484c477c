#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "vector_import/mesh/small_array.h"

namespace Meshform {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color32&, const Color32&) = default;
};

// An axis-aligned box as centre and extents (half the size).
struct Bounds {
    glm::vec3 center{0, 0, 0};
    glm::vec3 extents{0, 0, 0};

    glm::vec3 size() const { return extents * 2.0f; }
    static Bounds FromCenterSize(glm::vec3 center, glm::vec3 size) { return Bounds{center, size * 0.5f}; }
};

// Positions, one triangle list, one 8-bit colour and one texture coordinate per vertex, bounds. The
// arrays keep a piece's three entries inline; a bigger mesh keeps them on the heap.
class Mesh {
public:
    SmallArray<glm::vec3, 3> vertices;
    SmallArray<int, 3> triangles;
    SmallArray<Color32, 3> colors;
    SmallArray<glm::vec2, 3> uv;
    Bounds bounds;

    // Not `= default`: a defaulted constructor makes Mesh() zero all its bytes first, which a
    // picture's twenty thousand pieces, filled at once, do not need.
    Mesh() {}

    // Sets the triangle list and recomputes the bounds from the vertices.
    void SetTriangles(SmallArray<int, 3> indices);
    void RecalculateBounds();
};

}  // namespace Meshform

// One puzzle piece as the import delivers it: a one-triangle mesh and its bounds.
struct MeshObject {
    std::shared_ptr<Meshform::Mesh> TriangleMesh;
    glm::vec3 Position{0, 0, 0};
    Meshform::Bounds Bound;
};
