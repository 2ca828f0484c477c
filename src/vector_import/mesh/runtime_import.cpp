/*
 * Runs one import from text to pieces with a short-lived importer, turning both a false result and
 * a standard exception into empty outputs.
 */
#include "vector_import/mesh/runtime_import.h"

#include <exception>
#include <string>

#include "platform/core/log.h"
#include "vector_import/mesh/import_memory.h"
#include "vector_import/reader/meshform_importer.h"

void RuntimeImport::CreateMesh(const std::string& svgData, std::shared_ptr<Meshform::Mesh>& mesh,
                               std::optional<std::vector<MeshObject>>& listMesh) {
    mesh.reset();
    listMesh.reset();
    Meshform::PrepareImportMemory(svgData.size());
    try {
        // The text is borrowed, not copied; `svgData` outlives this local importer.
        Meshform::MeshformImporter importer(Meshform::MeshformImporter::BorrowedText{svgData}, "");
        importer.Import();
        // Empty text arrives here without an exception: Import returns with no document, and Build
        // reports false.
        if (!importer.Build(mesh, listMesh)) {
            mesh.reset();
            listMesh.reset();
        }
    } catch (const std::exception& e) {
        Log::Error(std::string("SVG import failed: ") + e.what());
        mesh.reset();
        listMesh.reset();
    }
}
