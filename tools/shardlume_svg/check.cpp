#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "commands.h"
#include "platform/core/log.h"
#include "vector_import/mesh/runtime_import.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/reader/meshform_importer.h"

bool ReadWholeFile(const std::string& path, std::string& contents, std::string& reason) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        reason = "is a directory";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = std::strerror(errno);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        reason = "read error";
        return false;
    }
    contents = buffer.str();
    return true;
}

void SetImportLogLevel(int level) {
    auto settings = std::make_shared<Meshform::GlobalSettings>();
    settings->levelOfLog = static_cast<Meshform::LogLevel>(level);
    Meshform::GlobalSettings::current = settings;
}

namespace {

// Builds the picture exactly as the game does (its import, its quiet settings, its piece split):
// empty when the game gets pieces, else the first error the game would log.
std::string BuildTheGamesWay(const std::string& svg) {
    const std::shared_ptr<Meshform::GlobalSettings> saved = Meshform::GlobalSettings::current;
    Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    std::string reason;
    const Log::Sink previous = Log::SetSink([&](Log::Severity severity, std::string_view message) {
        if (severity == Log::Severity::Error && reason.empty()) reason = message;
    });
    std::shared_ptr<Meshform::Mesh> mesh;
    std::optional<std::vector<MeshObject>> pieces;
    RuntimeImport::CreateMesh(svg, mesh, pieces);
    Log::SetSink(previous);
    Meshform::GlobalSettings::current = saved;
    if (pieces && !pieces->empty()) return {};
    // The game's own wrapper around an import error says nothing to a picture maker.
    constexpr std::string_view WRAPPER = "SVG import failed: ";
    if (reason.starts_with(WRAPPER)) reason.erase(0, WRAPPER.size());
    return reason.empty() ? "no pieces" : reason;
}

}  // namespace

int RunCheck(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: shardlume-svg check FILE.svg\n");
        return EXIT_USAGE;
    }
    const std::string& path = arguments[0];
    std::string svg;
    std::string reason;
    if (!ReadWholeFile(path, svg, reason)) {
        std::fprintf(stderr, "shardlume-svg: cannot read %s: %s\n", path.c_str(), reason.c_str());
        return EXIT_USAGE;
    }

    // Warnings and above, so that unsupported features are recorded for the report.
    SetImportLogLevel(static_cast<int>(Meshform::LogLevel::ERRORS_AND_WARNINGS));

    Meshform::MeshformImporter importer(svg, path);
    importer.readLayerDocuments = true;  // the answer counts them
    std::string failure;
    try {
        importer.Import();
        if (svg.empty()) {
            failure = "SVG data was null or empty";
        } else if (!importer.document) {
            failure = "the document has no svg element";
        }
    } catch (const Meshform::ImportException& e) {
        failure = e.what();
        // The report of what was read before the failure still helps to find the cause.
        importer.ShowUnsupportedFeatureIfNeeded();
    }
    // A document that reads can still be one the game cannot build (a cycle, too many vertices).
    const std::string buildFailure = failure.empty() ? BuildTheGamesWay(svg) : std::string();

    if (!importer.errors.empty()) std::cout << importer.errors;
    for (const PictureWarning& warning : FindPictureWarnings(svg)) {
        std::cout << path << ":" << warning.line << ": warning: " << warning.text << "\n";
    }
    if (!failure.empty()) {
        std::cout << path << ": import failed: " << failure << "\n";
        return EXIT_IMPORT_FAILED;
    }
    if (!buildFailure.empty()) {
        std::cout << path << ": build failed: " << buildFailure << "\n";
        return EXIT_IMPORT_FAILED;
    }
    std::cout << path << ": imported, " << importer.svgDocumentLayers.size() << " layer(s)\n";
    return EXIT_IMPORT_OK;
}
