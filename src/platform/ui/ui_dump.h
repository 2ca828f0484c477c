#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>

// The visible UI as JSON, for end-to-end tests that read the screen instead of its pixels:
//   {"screen": [W, H], "area": [x, y, w, h], "window": [x, y, w, h], "display": [x, y, w, h],
//    "elements": [{"path": "Gallery/Panel/Play", "rect": [x, y, w, h], "box": [x, y, w, h],
//     "opacity": 1, "interactive": true, "blocksTouches": true, "touch": true, "text": "Play",
//     "ink": [x, y, w, h], "button": true, "image": true}, ...]}
// in draw order; rectangles in window pixels with the origin at the bottom left (as the script's
// pointer steps): "rect" cut by the masks, "box" whole, "ink" where a text's glyphs are (cut by the
// masks); "button" for a button, "image" when a sprite or texture is drawn. Elements wholly clipped
// or off the game's area are left out.
// "screen" is the window's size in pixels, "area" the game's part of it; "window" and "display"
// (the window's place and its display's usable bounds, desktop units, y down) when a desktop has them.
class UiDump {
public:
    static std::string ToJson();
    static bool Write(const std::string& path, std::string& error);
    // The centre of the topmost visible element whose name path ends with `name` (whole names).
    static std::optional<glm::vec2> TapTarget(const std::string& name);
    // Whether a tap at that centre would reach the element: it lets controls react and nothing that
    // takes touches lies over it there (a cover, a dialog).
    static bool Tappable(const std::string& name);
};
