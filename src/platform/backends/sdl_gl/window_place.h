#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/screen.h"

// Where the game's window opens: the place and size it had when it last closed, while that still
// lies on a display; else a portrait window as tall as the display's usable area lets it be (up to
// the size asked for), centred there.
namespace WindowPlace {

using Rect = DesktopRect;

struct Remembered {
    Rect rect;
    bool fullScreen = false;
};

// The preferred size scaled down to fit `usable` with `titleBar` units above it, centred.
Rect FirstWindow(const Rect& usable, int preferredWidth, int preferredHeight, int titleBar);
// A window of a given size moved so that it, and its title bar, lie on `usable` (as far as they can).
Rect KeepOn(const Rect& window, const Rect& usable, int titleBar);
// Whether the rectangle lies wholly within one of the displays' usable areas.
bool FitsADisplay(const Rect& window, const std::vector<Rect>& usable);

// "window.json" of the data folder: {"x", "y", "w", "h", "fullScreen"}. A missing or damaged file
// is none (the first window's size is chosen again).
std::optional<Remembered> Load(const std::string& path);
// False (with the reason) when the file could not be written.
bool Save(const std::string& path, const Remembered& place, std::string& error);

}  // namespace WindowPlace
