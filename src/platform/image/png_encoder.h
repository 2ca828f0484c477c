#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PNG encoding of 8-bit RGBA pixels (rows top to bottom), through zlib.
class PngEncoder {
public:
    static std::vector<uint8_t> EncodeRgba(int width, int height, const std::vector<uint8_t>& rgba);
    // Writes atomically (see FileSystem).
    static bool WriteRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                          std::string& error);
};
