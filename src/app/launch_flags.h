#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"

// The flags that set up the game's world before its first screen: where the catalogue is served
// from, the calendar day, and keys of the settings store (support and tests skip the tutorial with
// `--set TUT_COMPLETED_KEY=1`).
struct LaunchFlags {
    struct Setting {
        std::string key;
        std::optional<int> number;  // a decimal integer is written as an integer key
        std::string text;           // otherwise the value is written as text
    };

    std::string catalogue;  // --catalogue BASE; empty: SHARDLUME_CATALOGUE, then the demo catalogue
    std::optional<DateTime> today;
    std::vector<Setting> settings;  // in the order given: a later one of the same key wins

    // Takes --catalogue, --today and --set out of `arguments`, leaving the others in order. False
    // with the reason on a flag without its value or a value that does not read.
    static bool Take(std::vector<std::string>& arguments, LaunchFlags& flags, std::string& error);
    static std::optional<Setting> ReadSetting(const std::string& text, std::string& error);

    // The catalogue base (the flag before the environment's value) and the day. False with the
    // reason when the address is refused.
    bool Apply(const char* environmentCatalogue, std::string& error) const;
    // The settings, saved at once so that they hold whatever the run does. False when the store
    // cannot be written.
    bool WriteSettings(std::string& error) const;
};
