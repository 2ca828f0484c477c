/*
 * Turns an SVG path into a BuiltPicture (mesh, triangle pieces, extent of the drawing) and returns
 * an exit status. The text is read whole, imported and built into pieces, then triangulated once
 * more just to measure it. An unreadable file gives EXIT_USAGE; a failed build or a standard
 * exception during import gives EXIT_IMPORT_FAILED.
 */
#include <cstdio>
#include <exception>
#include <iostream>

#include <glm/common.hpp>

#include "commands.h"
#include "platform/core/log.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/reader/meshform_importer.h"
#include "vector_import/triangulation/cascade_context.h"

int LoadPicture(const std::string& path, BuiltPicture& picture) {
    std::string svg, reason;
    if (!ReadWholeFile(path, svg, reason)) {
        std::fprintf(stderr, "shardlume-svg: cannot read %s: %s\n", path.c_str(), reason.c_str());
        return EXIT_USAGE;
    }
    SetImportLogLevel(static_cast<int>(Meshform::LogLevel::ERRORS));
    try {
        Meshform::MeshformImporter importer(svg, path);
        importer.Import();
        std::optional<std::vector<MeshObject>> pieces;
        // The builder reports why it failed through the log: keep its first error for the answer.
        std::string reason;
        Log::Sink previous = Log::SetSink([&](Log::Severity severity, std::string_view message) {
            // Once reason holds text, later errors no longer replace it, but they still go to
            // stderr.
            if (severity == Log::Severity::Error && reason.empty()) reason = message;
            std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
        });
        const bool built = importer.Build(picture.mesh, pieces);
        Log::SetSink(previous);
        if (!built) {
            std::cout << path << ": build failed: " << (reason.empty() ? "no pieces" : reason) << "\n";
            return EXIT_IMPORT_FAILED;
        }
        picture.pieces = std::move(*pieces);
        picture.vertexCount = picture.pieces.size() * 3;
        // The box in user units comes from the raw triangulation (before pivot and scale).
        Meshform::MeshBuffers raw;
        importer.document->Triangulate(importer.importSettings, raw);
        // at(0) throws on an empty triangulation, which the catch below reports as a failed
        // import; otherwise the first vertex seeds both corners.
        glm::vec3 low = raw.meshVertices.at(0), high = low;
        for (const glm::vec3& v : raw.meshVertices) {
            low = glm::min(low, v);
            high = glm::max(high, v);
        }
        // The sign of y flips, so its ends swap: raw y from -30 to -10 becomes 10 to 30.
        picture.userMin = {low.x, -high.y};
        picture.userMax = {high.x, -low.y};
        return EXIT_IMPORT_OK;
    } catch (const std::exception& e) {
        std::cout << path << ": import failed: " << e.what() << "\n";
        return EXIT_IMPORT_FAILED;
    }
}
