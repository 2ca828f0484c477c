#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/image/texture.h"

// A compressed text file that cannot be read: missing, not gzip, or inflating past the limit.
class CompressedFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sprites and textures from image files and bytes, the compressed text file, the tablet test.
class Util {
public:
    static constexpr size_t MAX_INFLATED_BYTES = 64u << 20;  // 64 MiB

    // Images from bytes and files come from the catalogue (thumbnails, banners, cards, and their
    // cached copies): their header is read first, and one larger than MAX_IMAGE_SIDE on a side or
    // MAX_IMAGE_PIXELS in all is refused without being decoded, which keeps a decode to about a
    // frame's time and 4 MiB; one taken is scaled down to MAX_TEXTURE_PIXELS at most (the
    // demo's images are drawn within it: banners 1000 x 480, thumbnails up to 720 x 720). The app's built-in resources
    // are taken up to 8192 pixels on a side, at their size.
    static constexpr int MAX_IMAGE_SIDE = 4096;
    static constexpr int64_t MAX_IMAGE_PIXELS = 1024 * 1024;
    static constexpr int64_t MAX_TEXTURE_PIXELS = 1024 * 512;

    // Textures come out RGBA8, clamped, point-sampled, final; sprites span the whole texture with
    // the pivot at the centre and 100 pixels per unit. Bytes that are no decodable image (or an
    // image over the limits) give an empty texture, with the reason logged.
    static std::shared_ptr<Sprite> CreateSprite(std::shared_ptr<Texture> texture);
    static std::shared_ptr<Sprite> CreateSprite(const std::string& filePath);
    static std::shared_ptr<Sprite> CreateSprite(const std::vector<uint8_t>& buffer);
    static std::shared_ptr<Texture> LoadTexture(const std::string& filePath);
    // A texture among the app's built-in assets (the assets folder), by relative path.
    static std::shared_ptr<Sprite> CreateSpriteFromResource(const std::string& uri);

    // One gzip member, decoded as UTF-8 text. Throws CompressedFileError.
    static std::string ReadCompressFile(const std::string& filePath);
    static std::string DecompressGzip(const std::vector<uint8_t>& bytes);
    // Compresses everything first, then replaces the file atomically: a failure leaves the old one.
    static void WriteCompressFile(const std::string& filePath, const std::string& buffer);
    static std::vector<uint8_t> CompressGzip(const std::string& buffer);
    // The callers' ASCII encoding: each character outside 7-bit ASCII becomes "?".
    static std::string EncodeAscii(const std::string& utf8);

    static double DeviceDiagonalSizeInInches();
    static bool IsTablet();

private:
    static std::shared_ptr<Texture> DecodeTexture(const std::vector<uint8_t>& bytes, const std::string& what,
                                                  bool builtIn = false);
};
