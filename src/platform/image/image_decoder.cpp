/*
 * Turns PNG or JPEG bytes into tightly packed RGBA rows, and a texture back into JPEG bytes. A
 * decode first reads the size from the header and checks it against the limits, then lets
 * SDL2_image decode and checks the size of the surface it gets. That surface is either averaged
 * down by a whole step or converted at full size. The texture is written only after the last step
 * that can report a failure, and each surface made on the way is freed here.
 */
#include "platform/image/image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The 24 bytes are the signature (8), the first chunk's length and type (4 + 4) and the width and
// height (4 + 4), so ReadSize may read up to offset 23 without another check.
bool IsPng(const std::vector<uint8_t>& b) {
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return b.size() >= 24 && std::memcmp(b.data(), SIGNATURE, 8) == 0;
}

bool IsJpeg(const std::vector<uint8_t>& b) { return b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8; }

// The casts come before the shifts because a byte promotes to a signed int, where a top byte of
// 0x80 or more would be shifted into the sign bit.
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

int BigEndian16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// Why an image of this size is refused, or nothing.
std::string OverLimits(int width, int height, const ImageDecoder::Limits& limits) {
    if (width <= 0 || height <= 0) return "image of " + SizeText(width, height) + " pixels";
    if (width > limits.maxSide || height > limits.maxSide)
        return "image of " + SizeText(width, height) + " pixels is over the limit of " +
               std::to_string(limits.maxSide) + " on a side";
    // Widened before multiplying: 50000 x 50000 is 2,500,000,000, more than an int holds. With the
    // default limits the side check already covers this one, as 8192 x 8192 is exactly maxPixels.
    if (int64_t{width} * height > limits.maxPixels)
        return "image of " + SizeText(width, height) + " pixels is over the limit of " +
               std::to_string(limits.maxPixels) + " pixels";
    return {};
}

// The smallest whole step that brings the image within `pixels`.
int StepToFit(int width, int height, int64_t pixels) {
    // Sides are rounded up, as in ScaleDown; the two must agree or the result could exceed the
    // budget.
    const auto size = [&](int step) { return int64_t{(width + step - 1) / step} * ((height + step - 1) / step); };
    // The square root is only a first guess, corrected by the loops below. For 4000 x 3000 into
    // 1,000,000 pixels it gives 3; that yields 1334 x 1000, still too many, so the step becomes 4
    // and the result 1000 x 750. `pixels` must be at least 1: it is a divisor here, and one texel
    // is the smallest size the second loop can reach.
    int step = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(width) * height / pixels)));
    while (step > 1 && size(step - 1) <= pixels) --step;
    while (size(step) > pixels) ++step;
    return step;
}

// Each texel the mean of a `step` x `step` square (cut at the right and bottom edges). Colours are
// weighed by their alpha, so that transparent pixels do not darken the edges of what they surround.
// The source is turned into RGBA one band of `step` rows at a time: the image never exists whole
// at 4 bytes a pixel.
bool ScaleDown(SDL_Surface* source, int step, Texture& out, std::string& error) {
    const int width = source->w, height = source->h;
    // RGBA32 means the bytes lie in memory as R, G, B, A, which is the order the sums below read.
    // Such a source is read in place and needs no band.
    const bool direct = source->format->format == SDL_PIXELFORMAT_RGBA32;
    SDL_Surface* band = direct ? nullptr : SDL_CreateRGBSurfaceWithFormat(0, width, step, 32, SDL_PIXELFORMAT_RGBA32);
    if (!direct && !band) {
        error = std::string("cannot convert the image: ") + SDL_GetError();
        return false;
    }
    // With blending on, the blit would mix the pixels into the cleared band instead of copying
    // their colour and alpha unchanged.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    if (direct) SDL_LockSurface(source);  // a blit wants it unlocked
    // Rounded up so that leftover pixels get a texel: a width of 10 with step 4 gives 3 texels,
    // made of 4, 4 and 2 columns.
    const int w = (width + step - 1) / step, h = (height + step - 1) / step;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0);
    // 64 bits, since one pixel adds up to 255 * 255 = 65025 and a 32-bit sum could overflow from a
    // step of 258.
    std::vector<uint64_t> sums(static_cast<size_t>(w) * 4);
    std::vector<uint32_t> counts(w);
    for (int y0 = 0; y0 < h; ++y0) {
        const int top = y0 * step, rows = std::min(step, height - top);
        const uint8_t* first = nullptr;
        int pitch = 0;
        if (direct) {
            first = static_cast<const uint8_t*>(source->pixels) + static_cast<size_t>(top) * source->pitch;
            pitch = source->pitch;
        } else {
            // Cleared first: pixels of a colour key are not copied, and stay transparent.
            SDL_FillRect(band, nullptr, 0);
            SDL_Rect from{0, top, width, rows};
            if (SDL_BlitSurface(source, &from, band, nullptr) != 0) {
                error = std::string("cannot convert the image: ") + SDL_GetError();
                SDL_FreeSurface(band);
                return false;
            }
            first = static_cast<const uint8_t*>(band->pixels);
            pitch = band->pitch;
        }
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        for (int y = 0; y < rows; ++y) {
            // Rows are found by pitch, not by width * 4, because a surface may pad its rows.
            const uint8_t* p = first + static_cast<size_t>(y) * pitch;
            for (int x0 = 0; x0 < w; ++x0) {
                uint64_t* sum = &sums[static_cast<size_t>(x0) * 4];
                const int columns = std::min(step, width - x0 * step);
                for (int x = 0; x < columns; ++x, p += 4) {
                    sum[0] += uint32_t{p[0]} * p[3];
                    sum[1] += uint32_t{p[1]} * p[3];
                    sum[2] += uint32_t{p[2]} * p[3];
                    sum[3] += p[3];
                }
                // Counted rather than taken as step * step, since squares at the right and bottom
                // edges hold fewer pixels.
                counts[x0] += columns;
            }
        }
        uint8_t* o = &pixels[static_cast<size_t>(y0) * w * 4];
        for (int x = 0; x < w; ++x, o += 4) {
            const uint64_t* sum = &sums[static_cast<size_t>(x) * 4];
            // Dividing by the summed alpha undoes the weighting, and adding half the divisor
            // rounds to nearest. An opaque red pixel beside a transparent black one gives red
            // (65025 + 127) / 255 = 255 and alpha (255 + 1) / 2 = 128. When the whole square is
            // transparent the loop is skipped, which avoids a division by zero and leaves the
            // colour at 0.
            for (int c = 0; c < 3 && sum[3]; ++c) o[c] = static_cast<uint8_t>((sum[c] + sum[3] / 2) / sum[3]);
            o[3] = static_cast<uint8_t>((sum[3] + counts[x] / 2) / counts[x]);
        }
    }
    if (band) SDL_FreeSurface(band);
    if (direct) SDL_UnlockSurface(source);
    out.width = w;
    out.height = h;
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace

// Sets width and height only when it returns true. A size of zero passes here and is refused by
// OverLimits.
bool ImageDecoder::ReadSize(const std::vector<uint8_t>& b, int& width, int& height) {
    if (IsPng(b)) {
        if (std::memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
        const uint32_t w = BigEndian32(b.data() + 16), h = BigEndian32(b.data() + 20);
        // Larger values would turn negative as an int.
        if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        return true;
    }
    if (!IsJpeg(b)) return false;
    // Walk the marker segments up to the first start-of-frame.
    size_t at = 2;
    // Four bytes cover a marker and its length. Each pass moves `at` forward or returns, so the
    // walk ends on any input.
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return false;
        const uint8_t marker = b[at + 1];
        // A marker may be preceded by extra 0xFF fill bytes; step over one and look again.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // These markers stand alone, with no length field after them.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;
            continue;
        }
        const int length = BigEndian16(&b[at + 2]);
        // C4, C8 and CC lie within the start-of-frame range but are not frame headers, so their
        // bytes must not be read as a size.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // The frame header holds the marker (2 bytes), length (2), precision (1), height (2)
            // and width (2), with height before width.
            if (at + 9 > b.size()) return false;
            height = BigEndian16(&b[at + 5]);
            width = BigEndian16(&b[at + 7]);
            return true;
        }
        // The length counts its own two bytes but not the marker's. A segment at offset 2 with
        // length 16 therefore puts the next marker at 2 + 2 + 16 = 20.
        if (length < 2) return false;
        at += 2 + static_cast<size_t>(length);
    }
    return false;
}

bool ImageDecoder::Decode(const std::vector<uint8_t>& bytes, Texture& texture, std::string& error,
                          const Limits& limits) {
    int width = 0, height = 0;
    if (!ReadSize(bytes, width, height)) {
        error = "not a PNG or JPEG image";
        return false;
    }
    // A few bytes may stand for any number of pixels: the header decides before the decode.
    if (error = OverLimits(width, height, limits); !error.empty()) return false;
    // The stream reads straight from `bytes` without copying, so they must stay alive until the
    // load is done.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 hands the stream to IMG_Load_RW, which closes it even when decoding fails.
    SDL_Surface* decoded = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!decoded) {
        error = std::string("cannot decode the image: ") + IMG_GetError();
        return false;
    }
    // The decoder's own idea of the size is the one that counts.
    if (error = OverLimits(decoded->w, decoded->h, limits); !error.empty()) {
        SDL_FreeSurface(decoded);
        return false;
    }
    const int step = limits.fitPixels > 0 ? StepToFit(decoded->w, decoded->h, limits.fitPixels) : 1;
    if (step > 1) {
        const bool scaled = ScaleDown(decoded, step, texture, error);
        SDL_FreeSurface(decoded);
        return scaled;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) {
        error = std::string("cannot convert the image: ") + SDL_GetError();
        return false;
    }
    texture.width = rgba->w;
    texture.height = rgba->h;
    // Texture rows have no padding, so the surface's rows are copied one by one, dropping whatever
    // its pitch adds.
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

bool ImageDecoder::Decode(const std::vector<uint8_t>& bytes, Texture& texture, std::string& error) {
    return Decode(bytes, texture, error, Limits{});
}

// An empty result means failure. The surface borrows the texture's pixels, which must be width *
// height * 4 bytes and stay alive until the surface is freed.
std::vector<uint8_t> ImageDecoder::EncodeJpeg(const Texture& texture, int quality) {
    std::vector<uint8_t> out;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(texture.pixels.data()), texture.width, texture.height,
                                           32, texture.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return out;
    // SDL has no growing memory stream; go through a buffer large enough for any JPEG of the image.
    std::vector<uint8_t> buffer(static_cast<size_t>(texture.width) * texture.height * 4 + 65536);
    SDL_RWops* memory = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 keeps the stream open after saving, because its position is then the number of bytes
    // written.
    if (memory && IMG_SaveJPG_RW(surface, memory, 0, quality) == 0) {
        const Sint64 size = SDL_RWtell(memory);
        if (size > 0) out.assign(buffer.begin(), buffer.begin() + size);
    }
    if (memory) SDL_RWclose(memory);
    SDL_FreeSurface(surface);
    return out;
}
