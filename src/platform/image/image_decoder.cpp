#include "platform/image/image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace {

bool IsPng(const std::vector<uint8_t>& b) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= 24 && std::memcmp(b.data(), SIGNATURE, 8) == 0;
}

bool IsJpeg(const std::vector<uint8_t>& b) { return b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8; }

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

int BigEndian16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

}  // namespace

bool ImageDecoder::ReadSize(const std::vector<uint8_t>& b, int& width, int& height) {
    if (IsPng(b)) {
        if (std::memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
        const uint32_t w = BigEndian32(b.data() + 16), h = BigEndian32(b.data() + 20);
        if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
    if (!IsJpeg(b)) return false;
    // Walk the marker segments up to the first start-of-frame.
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return false;
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        const int length = BigEndian16(&b[at + 2]);
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (at + 9 > b.size()) return false;
            height = BigEndian16(&b[at + 5]);
            width = BigEndian16(&b[at + 7]);
            return true;
        }
        if (length < 2) return false;
        at += 2 + static_cast<size_t>(length);
    }
    return false;
}

bool ImageDecoder::Decode(const std::vector<uint8_t>& bytes, Texture& texture, std::string& error) {
    int width = 0, height = 0;
    if (!ReadSize(bytes, width, height)) {
        error = "not a PNG or JPEG image";
        return false;
    }
    if (width <= 0 || height <= 0 || width > MAX_DIMENSION || height > MAX_DIMENSION) {
        error = "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is over the limit of " +
                std::to_string(MAX_DIMENSION) + " on a side";
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* decoded = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!decoded) {
        error = std::string("cannot decode the image: ") + IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) {
        error = std::string("cannot convert the image: ") + SDL_GetError();
        return false;
    }
    texture.width = rgba->w;
    texture.height = rgba->h;
    texture.pixels.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(&texture.pixels[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

std::vector<uint8_t> ImageDecoder::EncodeJpeg(const Texture& texture, int quality) {
    std::vector<uint8_t> out;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(texture.pixels.data()), texture.width, texture.height,
                                           32, texture.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return out;
    // SDL has no growing memory stream; go through a buffer large enough for any JPEG of the image.
    std::vector<uint8_t> buffer(static_cast<size_t>(texture.width) * texture.height * 4 + 65536);
    SDL_RWops* memory = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    if (memory && IMG_SaveJPG_RW(surface, memory, 0, quality) == 0) {
        const Sint64 size = SDL_RWtell(memory);
        if (size > 0) out.assign(buffer.begin(), buffer.begin() + size);
    }
    if (memory) SDL_RWclose(memory);
    SDL_FreeSurface(surface);
    return out;
}
