#include <cstdio>
#include <iostream>
#include <sstream>

#include "commands.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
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

    if (!importer.errors.empty()) std::cout << importer.errors;
    if (!failure.empty()) {
        std::cout << path << ": import failed: " << failure << "\n";
        return EXIT_IMPORT_FAILED;
    }
    std::cout << path << ": imported, " << importer.svgDocumentLayers.size() << " layer(s)\n";
    return EXIT_IMPORT_OK;
}
