#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Texture;

// Where saved pictures go: the user's pictures on the desktop, a recorder in tests.
class GalleryBackend {
public:
    virtual ~GalleryBackend() = default;
    virtual bool HasWritePermission() = 0;
    virtual void RequestWritePermission() = 0;
    // Writes `png` as `fileName` in `album` (both already plain names); the saved file's path.
    virtual bool Save(const std::vector<uint8_t>& png, const std::string& album, const std::string& fileName,
                      std::string& savedPath, std::string& error) = 0;
};

// Keeps what it was given; permission as the test sets it.
class RecordingGallery : public GalleryBackend {
public:
    struct Saved {
        std::string album, fileName;
        std::vector<uint8_t> png;
    };
    bool permission = true;
    int permissionRequests = 0;
    std::vector<Saved> saved;
    bool HasWritePermission() override { return permission; }
    void RequestWritePermission() override { ++permissionRequests; }
    bool Save(const std::vector<uint8_t>& png, const std::string& album, const std::string& fileName,
              std::string& savedPath, std::string&) override {
        saved.push_back({album, fileName, png});
        savedPath = album + "/" + fileName;
        return true;
    }
};

// The device's picture gallery.
class Gallery {
public:
    static bool HasWritePermission();
    static void RequestWritePermission();
    // Saves the texture as PNG into the album; `fileNamePattern`'s {0} becomes the local date and
    // time ("image_{0}.png" -> "image_20240131_184502.png"). The album comes from settings and the
    // pattern from code, but neither may point outside the pictures folder: see PlainName.
    static bool SaveImage(const Texture& texture, const std::string& album, const std::string& fileNamePattern,
                          std::string& savedPath, std::string& error);
    // One path component made safe: separators, control characters and leading dots become '_',
    // so "../x" or "a/b" can only name a folder inside the gallery; empty becomes `fallback`.
    static std::string PlainName(const std::string& name, const std::string& fallback);

    static void SetBackend(std::unique_ptr<GalleryBackend> backend);
    static GalleryBackend& Backend();
};
