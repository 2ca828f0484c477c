#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/texture.h"

// PNG and JPEG bytes to RGBA8 pixels, through SDL2_image (no window needed).
class ImageDecoder {
public:
    static constexpr int MAX_DIMENSION = 8192;

    // What a decode may cost, checked against the header before anything is decoded. An image of
    // more than `fitPixels` is scaled down by a whole step (each texel the mean of a square of
    // pixels) until it fits.
    struct Limits {
        int maxSide = MAX_DIMENSION;
        int64_t maxPixels = int64_t{MAX_DIMENSION} * MAX_DIMENSION;
        int64_t fitPixels = 0;  // 0: kept at its size
    };

    // Fills the texture's size and pixels; false (texture untouched) when the bytes are not a PNG
    // or JPEG image, cannot be decoded, or are larger than the limits.
    static bool Decode(const std::vector<uint8_t>& bytes, Texture& texture, std::string& error, const Limits& limits);
    static bool Decode(const std::vector<uint8_t>& bytes, Texture& texture, std::string& error);

    // The image size written in a PNG or JPEG header, without decoding; false when not found.
    static bool ReadSize(const std::vector<uint8_t>& bytes, int& width, int& height);

    // PNG and JPEG encoders for tests and tools (JPEG through SDL2_image).
    static std::vector<uint8_t> EncodeJpeg(const Texture& texture, int quality);
};
