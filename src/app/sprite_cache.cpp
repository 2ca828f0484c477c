/*
 * Keeps rasterised sprites on disk as a fixed header followed by raw pixels. The drawing's text,
 * the recipe, the format and the width are hashed into a key that goes into both the file name and
 * the header, so changed input leads to another file. Write fills in the header fields that Read
 * later compares, and a failed comparison is a plain false, the same answer as for an absent file.
 */
#include "app/sprite_cache.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// Raised whenever this layout changes.
constexpr uint32_t FORMAT = 1;
constexpr char MAGIC[8] = {'S', 'L', 'S', 'P', 'R', 'I', 'T', 'E'};

// Written and read as raw memory, so the order and sizes of the fields are the file layout. The
// 8-byte fields start at multiples of eight, with reserved filling the gap before bytes, which
// makes 48 bytes without padding.
struct Header {
    char magic[8];
    uint32_t format;
    uint32_t width;
    uint64_t key;
    uint32_t height;
    uint32_t reserved;
    uint64_t bytes;
    uint64_t checksum;  // of the pixels
};

// Passing an earlier result as the hash continues it over more data, which is how KeyOf chains its
// parts. The multiplication wraps at 64 bits.
uint64_t Fnv(const void* data, size_t size, uint64_t hash = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

}  // namespace

uint64_t SpriteCache::KeyOf(const std::string& svg, int width) const {
    uint64_t key = Fnv(svg.data(), svg.size());
    key = Fnv(recipe.data(), recipe.size(), key);
    // The text's length marks where the drawing ends and the recipe begins: "ab" with "c" and "a"
    // with "bc" would otherwise feed in the same bytes.
    const uint32_t parts[3] = {FORMAT, static_cast<uint32_t>(width), static_cast<uint32_t>(svg.size())};
    return Fnv(parts, sizeof parts, key);
}

std::string SpriteCache::PathOf(const std::string& svg, int width) const {
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%d.rgba", static_cast<unsigned long long>(KeyOf(svg, width)), width);
    return folder + "/" + name;
}

bool SpriteCache::Read(const std::string& svg, int width, int& height, std::vector<uint8_t>& pixels) const {
    std::ifstream in(PathOf(svg, width), std::ios::binary);
    if (!in) return false;
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    // The byte count is checked against the dimensions before it sizes the buffer: 64 by 32 pixels
    // must give 8192.
    if (std::memcmp(h.magic, MAGIC, sizeof MAGIC) != 0 || h.format != FORMAT || h.key != KeyOf(svg, width) ||
        h.width != static_cast<uint32_t>(width) || h.height == 0 ||
        h.bytes != static_cast<uint64_t>(width) * h.height * 4) {
        return false;
    }
    // Pixels go into a local buffer first, so the caller's height and pixels stay untouched on
    // every failure.
    std::vector<uint8_t> read(h.bytes);
    if (!in.read(reinterpret_cast<char*>(read.data()), static_cast<std::streamsize>(read.size()))) return false;
    if (in.peek() != std::char_traits<char>::eof()) return false;  // longer than it says
    if (Fnv(read.data(), read.size()) != h.checksum) return false;
    height = static_cast<int>(h.height);
    pixels = std::move(read);
    return true;
}

bool SpriteCache::Write(const std::string& svg, int width, int height, const std::vector<uint8_t>& pixels) const {
    if (width < 1 || height < 1 || pixels.size() != static_cast<size_t>(width) * height * 4) return false;
    std::error_code ec;
    // The error is not tested here: if the folder is missing, the stream below fails to open and
    // the flush reports it.
    std::filesystem::create_directories(folder, ec);
    Header h{};
    std::memcpy(h.magic, MAGIC, sizeof MAGIC);
    h.format = FORMAT;
    h.width = static_cast<uint32_t>(width);
    h.key = KeyOf(svg, width);
    h.height = static_cast<uint32_t>(height);
    h.bytes = pixels.size();
    h.checksum = Fnv(pixels.data(), pixels.size());
    const std::string path = PathOf(svg, width);
    // Another process may write the same file: each writes its own and renames it over.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}
