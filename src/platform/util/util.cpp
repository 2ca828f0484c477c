/*
 * Loads images as textures and sprites, packs text to gzip and back, reduces UTF-8 to ASCII and
 * judges the device's size. The image loaders all pass through DecodeTexture, which logs a failed
 * decode and still returns a texture. Reading a compressed file runs through DecompressGzip and
 * then DecodeUtf8, so its text is well-formed UTF-8, and failures to read or inflate arrive as
 * CompressedFileError.
 */
#include "platform/util/util.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/image/image_decoder.h"

namespace {

constexpr size_t CHUNK = 4096;
constexpr int GZIP_WINDOW = 15 + 16;  // deflate window with a gzip wrapper

// Bytes that are not well-formed UTF-8 become U+FFFD, as a UTF-8 decoder replaces them.
std::string DecodeUtf8(const std::string& bytes) {
    static constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t length = 0;
        uint32_t minimum = 0;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Lead bytes outside these ranges keep a length of 0 and are replaced: stray continuation
        // bytes, C0 and C1, which could only start overlong forms, and F5 upwards, which lie past
        // U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF)
            length = 2, minimum = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3, minimum = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4, minimum = 0x10000;
        // The shift leaves the lead byte's payload bits. For E2 82 AC the length is 3, the mask
        // 0x0F and the start 2; the two continuation bytes make it 0x82 and then 0x20AC, the euro
        // sign.
        uint32_t code = length ? c & (0x7F >> length) : 0;
        size_t end = i + 1;
        while (length && end < i + length && end < bytes.size() &&
               (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
            code = (code << 6) | (static_cast<unsigned char>(bytes[end]) & 0x3F);
            ++end;
        }
        // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are
        // not characters in UTF-8 and are refused as well.
        const bool valid =
            length && end == i + length && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (valid) {
            out.append(bytes, i, length);
        } else {
            out += REPLACEMENT;
        }
        // A broken sequence is replaced as a whole up to the byte that broke it: E2 82 41 becomes
        // one U+FFFD, and the 41 is read next as "A".
        i = valid ? end : std::max(end, i + 1);
    }
    return out;
}

}  // namespace

// The result is never null, so callers can't tell a failed decode by the pointer. Built-in images
// get the decoder's default limits, others the catalogue's.
std::shared_ptr<Texture> Util::DecodeTexture(const std::vector<uint8_t>& bytes, const std::string& what, bool builtIn) {
    static constexpr ImageDecoder::Limits CATALOGUE{MAX_IMAGE_SIDE, MAX_IMAGE_PIXELS, MAX_TEXTURE_PIXELS};
    auto texture = std::make_shared<Texture>();
    std::string error;
    if (!ImageDecoder::Decode(bytes, *texture, error, builtIn ? ImageDecoder::Limits{} : CATALOGUE))
        Log::Warning("Image " + what + " not loaded: " + error);
    texture->wrapMode = TextureWrapMode::Clamp;
    texture->filterMode = FilterMode::Point;
    texture->mipmaps = false;
    texture->final = true;
    return texture;
}

std::shared_ptr<Sprite> Util::CreateSprite(std::shared_ptr<Texture> texture) {
    // Sets the caller's own texture, not a copy; this matters for textures that did not come from
    // DecodeTexture.
    if (texture) texture->wrapMode = TextureWrapMode::Clamp;
    return Sprite::Create(std::move(texture));
}

std::shared_ptr<Sprite> Util::CreateSprite(const std::vector<uint8_t>& buffer) {
    return CreateSprite(DecodeTexture(buffer, "from memory"));
}

std::shared_ptr<Sprite> Util::CreateSprite(const std::string& filePath) {
    // A file that can't be read throws to the caller, unlike one that is read but does not decode.
    return CreateSprite(DecodeTexture(FileSystem::ReadAllBytes(filePath), filePath));
}

std::shared_ptr<Texture> Util::LoadTexture(const std::string& filePath) {
    return DecodeTexture(FileSystem::ReadAllBytes(filePath), filePath);
}

std::shared_ptr<Sprite> Util::CreateSpriteFromResource(const std::string& uri) {
    // The uri must be relative: joining an absolute path would drop the assets folder.
    const std::string path = (std::filesystem::path(FileSystem::AssetsFolder()) / uri).string();
    return CreateSprite(DecodeTexture(FileSystem::ReadAllBytes(path), path, true));
}

std::string Util::DecompressGzip(const std::vector<uint8_t>& bytes) {
    // Zeroed, so zlib uses its own allocator.
    z_stream stream{};
    if (inflateInit2(&stream, GZIP_WINDOW) != Z_OK) throw CompressedFileError("zlib could not start");
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::string text;
    unsigned char chunk[CHUNK];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = chunk;
        stream.avail_out = CHUNK;
        status = inflate(&stream, Z_NO_FLUSH);
        // When the input runs out early, inflate can make no progress and returns Z_BUF_ERROR.
        // This is how truncated and empty data end the loop.
        if (status != Z_OK && status != Z_STREAM_END) {
            const std::string reason =
                stream.msg ? stream.msg : (status == Z_BUF_ERROR ? "truncated data" : "bad data");
            inflateEnd(&stream);
            throw CompressedFileError("not a gzip member: " + reason);
        }
        // The last chunk is seldom full: with 4000 of the 4096 bytes left over, 96 are appended.
        text.append(reinterpret_cast<const char*>(chunk), CHUNK - stream.avail_out);
        // Checked after each chunk, so a small file that inflates hugely is stopped at most one
        // chunk past the limit.
        if (text.size() > MAX_INFLATED_BYTES) {
            inflateEnd(&stream);
            throw CompressedFileError("inflates to more than 64 MiB");
        }
    }
    // Reading stops at the end of the first gzip member; bytes after it are ignored.
    inflateEnd(&stream);
    return DecodeUtf8(text);
}

std::string Util::ReadCompressFile(const std::string& filePath) {
    std::vector<uint8_t> bytes;
    try {
        bytes = FileSystem::ReadAllBytes(filePath);
    } catch (const FileError& e) {
        // Rethrown as the type that inflating throws, so callers handle one kind of error for both
        // steps.
        throw CompressedFileError(e.what());
    }
    try {
        return DecompressGzip(bytes);
    } catch (const CompressedFileError& e) {
        throw CompressedFileError(filePath + ": " + e.what());
    }
}

std::vector<uint8_t> Util::CompressGzip(const std::string& buffer) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GZIP_WINDOW, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw CompressedFileError("zlib could not start");
    }
    // One call to deflate has to finish the stream, so the buffer is sized for the worst case
    // beforehand. With too little room the status would not be Z_STREAM_END.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(buffer.size())) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(buffer.data()));
    stream.avail_in = static_cast<uInt>(buffer.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    const size_t size = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw CompressedFileError("compression failed");
    out.resize(size);
    return out;
}

void Util::WriteCompressFile(const std::string& filePath, const std::string& buffer) {
    // Compression runs before the file is touched, so a failure there leaves an existing file as
    // it was.
    FileSystem::WriteAllBytes(filePath, CompressGzip(buffer));
}

std::string Util::EncodeAscii(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // One "?" per character: skip the continuation bytes of a multi-byte sequence.
        const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // "é" is the bytes C3 A9 and gives one "?". The checks stop at the end of the string and
        // at a byte that is no continuation, so a cut sequence does not swallow the letter after
        // it.
        size_t end = i + 1;
        while (end < utf8.size() && end < i + length && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
        out += '?';
        i = end;
    }
    return out;
}

double Util::DeviceDiagonalSizeInInches() {
    // 1200 by 1600 pixels at 200 dpi are 6 by 8 inches, a diagonal of 10.
    const double w = Screen::width / static_cast<double>(Screen::dpi);
    const double h = Screen::height / static_cast<double>(Screen::dpi);
    return std::sqrt(w * w + h * h);
}

bool Util::IsTablet() {
    const int longSide = std::max(Screen::width, Screen::height);
    // At least 1, as it is the divisor below.
    const int shortSide = std::max(1, std::min(Screen::width, Screen::height));
    // The division is of whole numbers, which still tests for a ratio under 2: 1600 / 1200 gives 1
    // and passes, 2400 / 1080 gives 2 and does not. A large but long and narrow screen is thus no
    // tablet.
    return DeviceDiagonalSizeInInches() > 9.5 && longSide / shortSide < 2;
}
