// The last step of the import: triangles of the document become puzzle pieces.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/common.hpp>

#include "platform/core/log.h"
#include "vector_import/reader/meshform_importer.h"
#include "vector_import/triangulation/cascade_context.h"

namespace Meshform {

namespace {

// Clamped first, because converting a float outside the byte's range is undefined. The cast
// truncates instead of rounding: 0.5 gives 127.5, stored as 127.
uint8_t ToByte(float channel) { return static_cast<uint8_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f); }

Color32 ToColor32(const Color& c) { return Color32{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// A drawing with no width or height gets 0 along that axis instead of a division by zero.
float Fraction(float offset, float size) { return size != 0 ? offset / size : 0.0f; }

}  // namespace

// The whole document decides the result: if it fails, no layer is tried. A layer that fails is
// only logged, and the return value stays true.
bool MeshformImporter::Build(std::shared_ptr<Mesh>& mesh, std::optional<std::vector<MeshObject>>& meshes) {
    if (!document) {
        Log::Error("Document has not been imported");
        mesh.reset();
        meshes.reset();
        return false;
    }
    if (!BuildMeshesFromDocument(*document, mesh, meshes, true)) {
        Log::Error("Failed to build a mesh from the document at " + name);
        return false;
    }
    meshLayers.clear();
    if (!importSettings->splitMeshesByLayers) return true;
    // Layers are built without the pivot shift, so they stay in the document's own coordinates,
    // scaled. Their pieces are dropped after each call; only the bounds mesh is kept.
    ForEachLayerDocument([&](size_t i, SVGDocument& layer) {
        std::shared_ptr<Mesh> layerMesh;
        std::optional<std::vector<MeshObject>> layerPieces;
        if (!BuildMeshesFromDocument(layer, layerMesh, layerPieces, false)) {
            Log::Error("Failed to build a mesh from the layer at " + name + " layer " + std::to_string(i));
        }
        // Pushed even after a failure, as null, so that an index here still matches the layer's
        // number.
        meshLayers.push_back(layerMesh);
        names.push_back(layer.GetRootID().value_or(""));
    });
    return true;
}

bool MeshformImporter::BuildMeshesFromDocument(SVGDocument& source, std::shared_ptr<Mesh>& mesh,
                                               std::optional<std::vector<MeshObject>>& meshes, bool moveByPivot) {
    mesh.reset();
    MeshBuffers buffers;
    if (!source.Triangulate(importSettings, buffers)) {
        Log::Error("Triangulating the document failed");
        meshes.reset();
        return false;
    }
    std::vector<glm::vec3>& v = buffers.meshVertices;
    const size_t n = v.size();
    if (n > MAX_MESH_VERTICES) {
        Log::Error(
            "Triangulation produced a mesh with more than 65534 vertices. This is a limit imposed by Shardlume. "
            "Cannot continue. " +
            name);
        meshes.reset();
        return false;
    }
    if (n <= 2) {
        Log::Error("Less than 3 vertices were produced when triangulating the document. A mesh cannot be created.");
        meshes.reset();
        return false;
    }

    glm::vec3 low = v[0], high = v[0];
    for (const glm::vec3& p : v) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    const glm::vec3 size(std::fabs(high.x - low.x), std::fabs(high.y - low.y), 0.0f);
    const glm::vec2 pivot = importSettings->pivot;
    // The pivot's y counts down from the top edge, its x from the left. With low (10, 20), high
    // (30, 60) and pivot (0.5, 0.25), the point is (20, 50).
    const glm::vec3 p(low.x + size.x * pivot.x, high.y - pivot.y * size.y, 0.0f);
    const float scale = importSettings->scale;

    // Texture coordinates come from the raw position, so pivot and scale do not affect them. The
    // pivot is in document units and must be subtracted before scaling.
    const auto place = [&](size_t i, glm::vec2& uv) {
        uv = glm::vec2(Fraction(v[i].x - low.x, size.x), Fraction(v[i].y - low.y, size.y));
        glm::vec3 placed = v[i];
        if (moveByPivot) placed -= p;
        placed *= scale;
        return placed;
    };

    meshes.emplace();
    meshes->reserve(n / 3);
    // One allocation holds every piece's mesh; each piece shares ownership of the block.
    auto block = std::make_shared<std::vector<Mesh>>();
    // This must cover every piece: the pointers handed out below would dangle if the vector
    // reallocated. Seven vertices reserve two pieces, and the loop makes two, ignoring the seventh
    // vertex.
    block->reserve(n / 3);
    for (size_t i = 0; i + 2 < n; i += 3) {
        Mesh& piece = block->emplace_back();
        // Sized before the next line, where `place` writes through references to these three
        // elements.
        piece.uv.resize(3);
        piece.vertices = {place(i, piece.uv[0]), place(i + 1, piece.uv[1]), place(i + 2, piece.uv[2])};
        // A flat triangle's three colours are one: it is converted once.
        const Color* colors = &buffers.meshVertexColors[i];
        const Color32 first = ToColor32(colors[0]);
        piece.colors = {first, colors[1] == colors[0] ? first : ToColor32(colors[1]),
                        colors[2] == colors[0] ? first : ToColor32(colors[2])};
        piece.triangles = {0, 1, 2};
        piece.RecalculateBounds();
        MeshObject object;
        object.Bound = piece.bounds;
        object.TriangleMesh = std::shared_ptr<Mesh>(block, &piece);
        meshes->push_back(std::move(object));
    }

    mesh = std::make_shared<Mesh>();
    const glm::vec3 center = (low + high) * 0.5f - (moveByPivot ? p : glm::vec3(0.0f));
    // The centre gets the same shift and scale as the vertices. With a pivot of (0.5, 0.5) and the
    // shift on, its x and y come out at zero.
    mesh->bounds = Bounds::FromCenterSize(center * scale, size * scale);
    return true;
}

}  // namespace Meshform
