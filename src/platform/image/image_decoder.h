#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/texture.h"

// PNG and JPEG bytes to RGBA8 pixels, through SDL2_image (no window needed).
class ImageDecoder {
public:
    static constexpr int MAX_DIMENSION = 8192;

    // Fills the texture's size and pixels; false (texture untouched) when the bytes are not a PNG
    // or JPEG image, cannot be decoded, or are larger than MAX_DIMENSION on a side.
    static bool Decode(const std::vector<uint8_t>& bytes, Texture& texture, std::string& error);

    // The image size written in a PNG or JPEG header, without decoding; false when not found.
    static bool ReadSize(const std::vector<uint8_t>& bytes, int& width, int& height);

    // PNG and JPEG encoders for tests and tools (JPEG through SDL2_image).
    static std::vector<uint8_t> EncodeJpeg(const Texture& texture, int quality);
};
