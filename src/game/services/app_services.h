#pragma once

#include <string>

// The app-wide services every launch starts: the ad service (with the placements of the ad
// configuration feed), the daily reminder, the social activation and the bonus links, on one
// object built from assets/ui/services.json whose editor values hold their settings.
struct AppServices {
    static constexpr const char* LAYOUT = "services.json";
    // False (and `error`) when the layout does not read; the game then runs without them.
    static bool Start(std::string& error);
};
