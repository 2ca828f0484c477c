#pragma once

#include <optional>
#include <string>

#include <glm/vec2.hpp>

// The visible UI as JSON, for end-to-end tests that read the screen instead of its pixels:
//   {"screen": [W, H], "elements": [{"path": "Gallery/Panel/Play", "rect": [x, y, w, h],
//     "opacity": 1, "interactive": true, "blocksTouches": true, "touch": true, "text": "Play"}, ...]}
// in draw order; rectangles in screen pixels with the origin at the bottom left (as the pointer),
// cut by the masks; elements wholly clipped or off screen are left out.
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
