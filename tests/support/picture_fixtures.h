#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/png_encoder.h"

// Two triangles: a picture small enough to build in a frame.
inline const std::string PICTURE =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
    "<polygon points='0,0 100,0 0,100' fill='#ff8800'/><polygon points='100,0 100,100 0,100' fill='#0088ff'/></svg>";

// A small grey PNG, as a picture's thumbnail.
inline std::string Thumbnail() {
    std::vector<uint8_t> rgba(8 * 8 * 4, 200);
    const auto png = PngEncoder::EncodeRgba(8, 8, rgba);
    return std::string(png.begin(), png.end());
}
