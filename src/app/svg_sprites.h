#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The UI's sprites drawn by our own SVG import: the pieces rendered flat at four times the width
// and averaged down four by four (premultiplied), which anti-aliases every edge.
class SvgSprites {
public:
    static constexpr int SUPERSAMPLE = 4;

    // SVG text in, premultiplied RGBA8 pixels `width` wide out; false when it does not import.
    static bool Rasterize(const std::string& svg, int width, int& height, std::vector<uint8_t>& pixels);
    // Makes Rasterize the UI's rasteriser and reads assets/ui/sprites.json; false and the reason
    // when the manifest does not read.
    static bool Install(std::string& error);
};
