/*
 * Keeps a mesh's box in step with its vertices. SetTriangles measures the vertices as they stand,
 * so fill them first or call RecalculateBounds after changing them.
 */
#include "vector_import/mesh/mesh.h"

#include <glm/common.hpp>

namespace Meshform {

void Mesh::SetTriangles(SmallArray<int, 3> indices) {
    triangles = std::move(indices);
    RecalculateBounds();
}

void Mesh::RecalculateBounds() {
    // Without vertices there is no starting corner, so the box becomes zero-sized at the origin.
    if (vertices.empty()) {
        bounds = Bounds{};
        return;
    }
    glm::vec3 low = vertices[0], high = vertices[0];
    for (const glm::vec3& v : vertices) {
        low = glm::min(low, v);
        high = glm::max(high, v);
    }
    bounds = Bounds{(low + high) * 0.5f, (high - low) * 0.5f};
}

}  // namespace Meshform
