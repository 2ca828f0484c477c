/*
 * Holds the shared logging settings, created with defaults on first use, and compares their level
 * with a diagnostic's.
 */
#include "vector_import/reader/global_settings.h"

#include "platform/core/log.h"

namespace Meshform {

std::shared_ptr<GlobalSettings> GlobalSettings::current;

int GlobalSettings::logLevelInteger() const {
    const int level = static_cast<int>(levelOfLog);
    // A number outside 0 to 3, possible through a cast, reads as 2, errors and warnings.
    return level >= 0 && level <= 3 ? level : 2;
}

GlobalSettings& GlobalSettings::Get() {
    if (!current) {
        Log::Warning("GlobalSettings instance has not been set. Default settings will be used.");
        current = std::make_shared<GlobalSettings>();
    }
    return *current;
}

bool LogLevelAtLeast(LogLevel level) {
    return static_cast<int>(GlobalSettings::Get().levelOfLog) >= static_cast<int>(level);
}

}  // namespace Meshform
