#include <cstdio>
#include <iostream>
#include <sstream>

#include "commands.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "vector_import/mesh/runtime_import.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/reader/meshform_importer.h"

bool ReadWholeFile(const std::string& path, std::string& contents, std::string& reason) {
    try {
        contents = FileSystem::ReadAllText(path);
    } catch (const FileError& e) {
        // The error names the file; the callers name it too.
        const std::string what = e.what();
        const size_t colon = what.rfind(": ");
        reason = colon == std::string::npos ? what : what.substr(colon + 2);
        return false;
    }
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

// What reading the picture with every warning says: the first failure, the unsupported-feature
// report and the number of layers.
struct ReadAnswer {
    std::string failure;
    std::string report;
    size_t layers = 0;
};

// The importer (with its document) is gone before the game's build reads the picture again, so
// that a huge picture is held once at a time.
ReadAnswer ReadWithReport(const std::string& svg, const std::string& path) {
    // Warnings and above, so that unsupported features are recorded for the report.
    SetImportLogLevel(static_cast<int>(Meshform::LogLevel::ERRORS_AND_WARNINGS));
    Meshform::MeshformImporter importer(svg, path);
    importer.listLayers = true;  // the answer counts them
    ReadAnswer answer;
    try {
        importer.Import();
        if (svg.empty()) {
            answer.failure = "SVG data was null or empty";
        } else if (!importer.document) {
            answer.failure = "the document has no svg element";
        }
    } catch (const Meshform::ImportException& e) {
        answer.failure = e.what();
        // The report of what was read before the failure still helps to find the cause.
        importer.ShowUnsupportedFeatureIfNeeded();
    }
    answer.report = std::move(importer.errors);
    answer.layers = importer.layerIds.size();
    return answer;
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

    const ReadAnswer read = ReadWithReport(svg, path);
    // A document that reads can still be one the game cannot build (a cycle, too many vertices).
    const std::string buildFailure = read.failure.empty() ? BuildTheGamesWay(svg) : std::string();

    if (!read.report.empty()) std::cout << read.report;
    for (const PictureWarning& warning : FindPictureWarnings(svg)) {
        std::cout << path << ":" << warning.line << ": warning: " << warning.text << "\n";
    }
    if (!read.failure.empty()) {
        std::cout << path << ": import failed: " << read.failure << "\n";
        return EXIT_IMPORT_FAILED;
    }
    if (!buildFailure.empty()) {
        std::cout << path << ": build failed: " << buildFailure << "\n";
        return EXIT_IMPORT_FAILED;
    }
    std::cout << path << ": imported, " << read.layers << " layer(s)\n";
    return EXIT_IMPORT_OK;
}
