/*
 * Lets import tests read what the importer logs and how it fails. LogCapture swaps the
 * process-wide log sink for one that stores lines, and ScopedImportLogLevel swaps the shared
 * import settings; both put the earlier value back on destruction, so nested ones must end in
 * reverse order. ImportSvg runs a whole import from a string, and ImportFailure wraps it to turn
 * an ImportException into its message.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/reader/meshform_importer.h"

// Collects every log line written while it lives.
class LogCapture {
public:
    std::vector<std::pair<Log::Severity, std::string>> lines;

    LogCapture() {
        // The sink holds this object's address, so the capture must stay where it was built until
        // it is destroyed.
        previous = Log::SetSink([this](Log::Severity s, std::string_view m) { lines.emplace_back(s, std::string(m)); });
    }
    ~LogCapture() { Log::SetSink(previous); }

    bool Contains(Log::Severity severity, const std::string& text) const {
        for (const auto& [s, m] : lines) {
            if (s == severity && m.find(text) != std::string::npos) return true;
        }
        return false;
    }

private:
    Log::Sink previous;
};

// Puts fresh import log settings in force for one test.
class ScopedImportLogLevel {
public:
    explicit ScopedImportLogLevel(Meshform::LogLevel level, int maxWarnings = 5)
        : saved(Meshform::GlobalSettings::current) {
        // A new object, not a change to the shared one, so `saved` still has its old values.
        auto settings = std::make_shared<Meshform::GlobalSettings>();
        settings->levelOfLog = level;
        settings->maxUnsupportedFeatureWarningCount = maxWarnings;
        Meshform::GlobalSettings::current = settings;
    }
    ~ScopedImportLogLevel() { Meshform::GlobalSettings::current = saved; }

private:
    std::shared_ptr<Meshform::GlobalSettings> saved;
};

enum class Layers { Skip, Read };

inline std::unique_ptr<Meshform::MeshformImporter> ImportSvg(const std::string& svg, const std::string& name = "test",
                                                             Layers layers = Layers::Skip) {
    auto importer = std::make_unique<Meshform::MeshformImporter>(svg, name);
    importer->readLayerDocuments = layers == Layers::Read;
    importer->Import();
    return importer;
}

// The message the import fails with, or "" when it succeeds.
inline std::string ImportFailure(const std::string& svg) {
    ScopedImportLogLevel quiet(Meshform::LogLevel::CRITICALS);
    // Other exception types pass through to the test.
    try {
        ImportSvg(svg);
    } catch (const Meshform::ImportException& e) {
        return e.what();
    }
    return "";
}
