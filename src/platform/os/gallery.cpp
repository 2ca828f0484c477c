/*
 * Turns a texture into PNG bytes and passes them, with an album and a file name reduced to single
 * path components, to the installed backend. SaveImage checks the pixels, fills in the time,
 * encodes, then cleans both names. Installing a null backend brings in a fresh recorder.
 */
#include "platform/os/gallery.h"

#include <ctime>

#include "platform/image/png_encoder.h"
#include "platform/image/texture.h"

namespace {

std::unique_ptr<GalleryBackend>& Current() {
    static std::unique_ptr<GalleryBackend> backend = std::make_unique<RecordingGallery>();
    return backend;
}

std::string LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
    return text;
}

}  // namespace

std::string Gallery::PlainName(const std::string& name, const std::string& fallback) {
    std::string plain;
    for (unsigned char c : name) {
        const bool bad = c == '/' || c == '\\' || c < 0x20 || c == 0x7f;
        plain += bad ? '_' : static_cast<char>(c);
    }
    // A leading dot would hide the file, and "." or ".." would climb out of the album.
    for (char& c : plain) {
        // Separators are already replaced here, so "../x" goes from ".._x" to "___x"; dots after
        // the first other character stay.
        if (c != '.') break;
        c = '_';
    }
    return plain.empty() ? fallback : plain;
}

bool Gallery::HasWritePermission() { return Backend().HasWritePermission(); }

void Gallery::RequestWritePermission() { Backend().RequestWritePermission(); }

bool Gallery::SaveImage(const Texture& texture, const std::string& album, const std::string& fileNamePattern,
                        std::string& savedPath, std::string& error) {
    // Four bytes per pixel, so 2 by 2 needs exactly 16. The cast makes the product size_t, as int
    // could overflow on a large picture.
    if (texture.width <= 0 || texture.height <= 0 ||
        texture.pixels.size() != static_cast<size_t>(texture.width) * texture.height * 4) {
        error = "no picture to save";
        return false;
    }
    std::string fileName = fileNamePattern;
    // Only the first {0} is replaced; a pattern without one is kept, so repeated saves pass the
    // same name to the backend.
    if (const size_t at = fileName.find("{0}"); at != std::string::npos) fileName.replace(at, 3, LocalStamp());
    const std::vector<uint8_t> png = PngEncoder::EncodeRgba(texture.width, texture.height, texture.pixels);
    return Backend().Save(png, PlainName(album, "Shardlume"), PlainName(fileName, "image.png"), savedPath, error);
}

void Gallery::SetBackend(std::unique_ptr<GalleryBackend> backend) {
    Current() = backend ? std::move(backend) : std::make_unique<RecordingGallery>();
}

GalleryBackend& Gallery::Backend() { return *Current(); }
