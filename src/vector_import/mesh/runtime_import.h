#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vector_import/mesh/mesh.h"

// The game's one entry into the import: SVG text in, one MeshObject per triangle out.
class RuntimeImport {
public:
    // `listMesh` gets the pieces in drawing order, `mesh` a mesh carrying only the drawing's bounds.
    // Any failure (a malformed document included) is logged and leaves both empty: a bad picture
    // never takes the game down.
    static void CreateMesh(const std::string& svgData, std::shared_ptr<Meshform::Mesh>& mesh,
                           std::optional<std::vector<MeshObject>>& listMesh);
};
