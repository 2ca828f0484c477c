#include "app/svg_sprites.h"

#include <algorithm>
#include <memory>
#include <optional>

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
    height = std::max(1, (big.height + S / 2) / S);
    pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int sy = y * S; sy < std::min(big.height, y * S + S); ++sy) {
                for (int sx = x * S; sx < std::min(big.width, x * S + S); ++sx) {
                    const uint8_t* p = &big.pixels[(static_cast<size_t>(sy) * big.width + sx) * 4];
                    const float a = p[3] / 255.0f;
                    sum[0] += p[0] * a;
                    sum[1] += p[1] * a;
                    sum[2] += p[2] * a;
                    sum[3] += p[3];
                }
            }
            uint8_t* out = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(std::min(255.0f, sum[c] / (S * S) + 0.5f));
        }
    }
    return true;
}

bool SvgSprites::Install(std::string& error) {
    UiSprites::rasterizer = Rasterize;
    return UiSprites::Instance().LoadManifest(FileSystem::AssetsFolder() + "/ui/sprites.json", error);
}
