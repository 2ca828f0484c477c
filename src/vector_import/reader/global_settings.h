#pragma once

#include <cstdint>
#include <memory>

namespace Meshform {

enum class LogLevel : int32_t {
    CRITICALS = 0,
    ERRORS = 1,
    ERRORS_AND_WARNINGS = 2,
    ERRORS_WARNINGS_AND_INFO = 3,
};

// Process-wide logging settings of the import.
class GlobalSettings {
public:
    static std::shared_ptr<GlobalSettings> current;

    LogLevel levelOfLog = LogLevel::CRITICALS;
    int maxUnsupportedFeatureWarningCount = 5;
    bool extraDevelopementChecks = false;

    int logLevelInteger() const;

    // The instance in force; the first call without one creates the defaults (and says so).
    static GlobalSettings& Get();
};

// True when the import's level of log lets through diagnostics of the given level.
bool LogLevelAtLeast(LogLevel level);

}  // namespace Meshform
