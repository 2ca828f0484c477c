// SVG text in, pieces out: whatever the bytes, the import must answer without crashing or hanging.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/log.h"
#include "vector_import/mesh/runtime_import.h"
#include "vector_import/reader/global_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::SetSink([](Log::Severity, std::string_view) {});
        auto settings = std::make_shared<Meshform::GlobalSettings>();
        // Every diagnostic path runs, unsupported-feature report included.
        settings->levelOfLog = Meshform::LogLevel::ERRORS_WARNINGS_AND_INFO;
        settings->extraDevelopementChecks = true;
        Meshform::GlobalSettings::current = settings;
        return true;
    }();
    (void)quiet;
    std::shared_ptr<Meshform::Mesh> mesh;
    std::optional<std::vector<MeshObject>> pieces;
    RuntimeImport::CreateMesh(std::string(reinterpret_cast<const char*>(data), size), mesh, pieces);
    if (pieces && (!mesh || pieces->empty())) __builtin_trap();  // a build that succeeds has pieces
    return 0;
}
