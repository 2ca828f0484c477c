/*
 * Turns SVG text into anti-aliased pixels and puts a disk cache in front of that work. Rasterize
 * imports the drawing, renders its pieces enlarged and averages each block of samples into one
 * pixel. Install sets a callback that tries the cache, then Rasterize, then stores the new pixels;
 * it does so before loading the manifest.
 */
#include "app/svg_sprites.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/sprite_cache.h"
#include "platform/core/file_system.h"
#include "platform/ui/ui_sprites.h"
#include "vector_import/mesh/flat_renderer.h"
#include "vector_import/mesh/runtime_import.h"

bool SvgSprites::Rasterize(const std::string& svg, int width, int& height, std::vector<uint8_t>& pixels) {
    std::shared_ptr<Meshform::Mesh> mesh;
    std::optional<std::vector<MeshObject>> pieces;
    RuntimeImport::CreateMesh(svg, mesh, pieces);
    if (!mesh || !pieces || pieces->empty() || width < 1) return false;
    constexpr int S = SUPERSAMPLE;
    const Meshform::RgbaImage big = Meshform::RenderPiecesFlat(*pieces, mesh->bounds, width * S);
    // The height follows the rendered image, rounded to the nearest row and at least one: 130
    // rendered rows give 132 / 4 = 33.
    height = std::max(1, (big.height + S / 2) / S);
    pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            // Rounding up can make the last block reach past the image: with 130 rows, output row
            // 32 would cover 128 to 131, but only two of them exist.
            for (int sy = y * S; sy < std::min(big.height, y * S + S); ++sy) {
                for (int sx = x * S; sx < std::min(big.width, x * S + S); ++sx) {
                    const uint8_t* p = &big.pixels[(static_cast<size_t>(sy) * big.width + sx) * 4];
                    // Colours are weighted by alpha before they are summed, so the colour of a
                    // transparent sample does not tint an edge.
                    const float a = p[3] / 255.0f;
                    sum[0] += p[0] * a;
                    sum[1] += p[1] * a;
                    sum[2] += p[2] * a;
                    sum[3] += p[3];
                }
            }
            uint8_t* out = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            // The divisor stays 16 for clipped blocks too, so absent samples count as transparent.
            // Adding a half rounds to nearest: eight opaque white samples sum to 2040, which gives
            // 127.5 and is stored as 128.
            for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(std::min(255.0f, sum[c] / (S * S) + 0.5f));
        }
    }
    return true;
}

namespace {

// What drew the cached sprites: this very build of the game (its size and time), and the supersampling.
std::string Recipe() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string recipe = "x" + std::to_string(SvgSprites::SUPERSAMPLE);
    if (ec) return recipe;
    const auto size = std::filesystem::file_size(self, ec);
    const auto time = static_cast<long long>(std::filesystem::last_write_time(self, ec).time_since_epoch().count());
    return recipe + " " + std::to_string(size) + " " + std::to_string(time);
}

}  // namespace

bool SvgSprites::Install(std::string& error) {
    // A later launch uploads what an earlier one drew.
    const SpriteCache cache(FileSystem::CacheFolder() + "/ui-sprites", Recipe());
    // The cache is captured by copy because the callback outlives this function's local.
    UiSprites::rasterizer = [cache](const std::string& svg, int width, int& height, std::vector<uint8_t>& pixels) {
        if (cache.Read(svg, width, height, pixels)) return true;
        if (!Rasterize(svg, width, height, pixels)) return false;
        // The result is ignored on purpose: a sprite that could not be stored has still been
        // drawn.
        cache.Write(svg, width, height, pixels);
        return true;
    };
    return UiSprites::Instance().LoadManifest(FileSystem::AssetsFolder() + "/ui/sprites.json", error);
}
