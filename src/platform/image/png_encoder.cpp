/*
 * Builds a PNG in memory from RGBA pixels: the rows are prefixed with a filter byte, compressed by
 * zlib into one block, and wrapped in the header, data and end chunks. EncodeRgba throws on bad
 * input or a zlib failure; WriteRgba stores its result in a file and turns exceptions into an
 * error text.
 */
#include "platform/image/png_encoder.h"

#include <zlib.h>

#include <stdexcept>

#include "platform/core/file_system.h"

namespace {

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts only the data, while the checksum covers the type and the data but not the
// length; hence `start` is taken after the length is written.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    PutBigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> PngEncoder::EncodeRgba(int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        throw std::invalid_argument("pixel buffer does not match the image size");
    }
    // Every row gets filter type 0 (none).
    std::vector<uint8_t> raw;
    // One extra byte per row for the filter type: a 2 x 2 image takes 2 * (2 * 4 + 1) = 18 bytes.
    raw.reserve(static_cast<size_t>(height) * (width * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const auto row = rgba.begin() + static_cast<long>(y) * width * 4;
        raw.insert(raw.end(), row, row + width * 4);
    }
    // Passed in as the buffer's capacity, the worst case for this input, and set by compress2 to
    // the size really used; the resize below cuts off the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        throw std::runtime_error("zlib could not compress the image");
    }
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

bool PngEncoder::WriteRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                           std::string& error) {
    try {
        FileSystem::WriteAllBytes(path, EncodeRgba(width, height, rgba));
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}
