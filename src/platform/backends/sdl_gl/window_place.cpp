/*
 * Works out where a window goes on a desktop and keeps that place in a small JSON file. The
 * rectangles describe the window without its title bar, so the placing functions leave titleBar
 * units free above it. Loading checks only that the size is positive; whether the place still lies
 * on a display is for FitsADisplay to tell.
 */
#include "platform/backends/sdl_gl/window_place.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <nlohmann/json.hpp>

#include "platform/core/file_system.h"

namespace WindowPlace {

// A usable area of 1920 x 1040 at the origin with a title bar of 40 leaves 1000 in height. A
// preferred 1000 x 2000 is then scaled by 0.5 to 500 x 1000 and placed at 710, 40. The scale never
// exceeds 1, and sides are kept at 1 or more.
Rect FirstWindow(const Rect& usable, int preferredWidth, int preferredHeight, int titleBar) {
    const int roomW = std::max(1, usable.w), roomH = std::max(1, usable.h - titleBar);
    const double scale = std::min({1.0, static_cast<double>(roomW) / std::max(preferredWidth, 1),
                                   static_cast<double>(roomH) / std::max(preferredHeight, 1)});
    Rect r;
    r.w = std::max(1, static_cast<int>(std::floor(preferredWidth * scale)));
    r.h = std::max(1, static_cast<int>(std::floor(preferredHeight * scale)));
    r.x = usable.x + (usable.w - r.w) / 2;
    r.y = usable.y + titleBar + (roomH - r.h) / 2;
    return r;
}

Rect KeepOn(const Rect& window, const Rect& usable, int titleBar) {
    Rect r = window;
    // The top left stays reachable first: a window larger than the room hangs off its right or bottom.
    r.x = std::max(usable.x, std::min(r.x, usable.x + usable.w - r.w));
    // With a usable height of 1040 and a title bar of 40, a window 1100 high gets -60 from the
    // inner min and 40 from the max: its top wins.
    r.y = std::max(usable.y + titleBar, std::min(r.y, usable.y + usable.h - r.h));
    return r;
}

// Touching edges count as inside. A window straddling two displays fits neither, and an empty list
// gives false.
bool FitsADisplay(const Rect& window, const std::vector<Rect>& usable) {
    return std::any_of(usable.begin(), usable.end(), [&](const Rect& d) {
        return window.w > 0 && window.h > 0 && window.x >= d.x && window.y >= d.y && window.x + window.w <= d.x + d.w &&
               window.y + window.h <= d.y + d.h;
    });
}

std::optional<Remembered> Load(const std::string& path) {
    if (!FileSystem::Exists(path)) return std::nullopt;
    try {
        const nlohmann::json j = nlohmann::json::parse(FileSystem::ReadAllText(path));
        Remembered place;
        // A missing or non-numeric field throws and ends in the catch below; only fullScreen may
        // be absent.
        place.rect = {j.at("x").get<int>(), j.at("y").get<int>(), j.at("w").get<int>(), j.at("h").get<int>()};
        place.fullScreen = j.value("fullScreen", false);
        if (place.rect.w < 1 || place.rect.h < 1) return std::nullopt;
        return place;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool Save(const std::string& path, const Remembered& place, std::string& error) {
    const nlohmann::json j = {{"x", place.rect.x},
                              {"y", place.rect.y},
                              {"w", place.rect.w},
                              {"h", place.rect.h},
                              {"fullScreen", place.fullScreen}};
    try {
        FileSystem::WriteAllText(path, j.dump());
    } catch (const FileError& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace WindowPlace
