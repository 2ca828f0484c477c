/*
 * Turns an SVG into mesh pieces through the importer and draws them flat into PNG files.
 * ImportPicture fills the mesh and pieces that are drawn: WriteBanner calls it itself, while
 * WriteThumbnail is handed pieces already built. Both pass the drawn image through WarnIfReduced
 * before WritePng. A failed build or write becomes a BuildError that starts with the path
 * concerned; a reduced picture only gives a warning on stderr.
 */
#include "picture_art.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "build_support.h"
#include "platform/core/log.h"
#include "platform/image/png_encoder.h"
#include "vector_import/mesh/flat_renderer.h"
#include "vector_import/reader/meshform_importer.h"

namespace fs = std::filesystem;

namespace CatalogueBuild {

namespace {

// A picture far taller than wide is drawn narrower than asked; the maker should know.
void WarnIfReduced(const fs::path& source, const Meshform::RgbaImage& image) {
    if (!image.reduced) return;
    std::fprintf(
        stderr,
        "shardlume-catalog: warning: %s is drawn at %d x %d: the flat picture's longer side is at most %d pixels\n",
        source.string().c_str(), image.width, image.height, Meshform::MAX_FLAT_SIDE);
}

void WritePng(const fs::path& path, const Meshform::RgbaImage& image) {
    fs::create_directories(path.parent_path());
    std::string error;
    if (!PngEncoder::WriteRgba(path.string(), image.width, image.height, image.pixels, error)) {
        throw BuildError(path.string() + ": cannot be written: " + error);
    }
}

}  // namespace

void ImportPicture(const std::string& svg, const fs::path& file, std::shared_ptr<Meshform::Mesh>& mesh,
                   std::vector<MeshObject>& pieces) {
    std::string reason;
    // The lambda refers to the local `reason`, so the previous sink must be back before this
    // function is left, by return or by throw. Only the first error is kept.
    Log::Sink previous = Log::SetSink([&](Log::Severity severity, std::string_view message) {
        if (severity == Log::Severity::Error && reason.empty()) reason = message;
    });
    try {
        Meshform::MeshformImporter importer(svg, file.string());
        importer.Import();
        std::optional<std::vector<MeshObject>> built;
        const bool ok = importer.Build(mesh, built);
        // Restored before the result is looked at, so the throw below leaves no sink behind that
        // points at a dead local.
        Log::SetSink(previous);
        if (!ok || !built || built->empty()) {
            throw BuildError(file.string() + ": the game cannot build it: " + (reason.empty() ? "no pieces" : reason));
        }
        // `pieces` is replaced only once the build has succeeded with at least one piece.
        pieces = std::move(*built);
    } catch (const BuildError&) {
        // Passed on as it is, so the handler below does not put a second prefix on the message.
        throw;
    } catch (const std::exception& e) {
        Log::SetSink(previous);
        throw BuildError(file.string() + ": the game cannot import it: " + e.what());
    }
}

void WriteThumbnail(const std::vector<MeshObject>& pieces, const Meshform::Bounds& bounds, const fs::path& source,
                    const fs::path& path, int width) {
    const Meshform::RgbaImage thumb = Meshform::RenderPiecesFlat(pieces, bounds, width);
    WarnIfReduced(source, thumb);
    WritePng(path, thumb);
}

void WriteBanner(const fs::path& source, const fs::path& path, int width, int height) {
    std::vector<MeshObject> pieces;
    std::shared_ptr<Meshform::Mesh> mesh;
    ImportPicture(ReadFile(source), source, mesh, pieces);
    const Meshform::RgbaImage wide = Meshform::RenderPiecesFlat(pieces, mesh->bounds, width);
    WarnIfReduced(source, wide);
    Meshform::RgbaImage banner;
    banner.width = wide.width;  // narrower only for a picture too tall to draw this wide
    banner.height = std::min(height, wide.height);
    // Rows cut off above the band: a 1000 x 1000 drawing for a 480 high banner gives 260, so rows
    // 260 to 739 are kept.
    const int top = (wide.height - banner.height) / 2;
    banner.pixels.assign(wide.pixels.begin() + static_cast<size_t>(top) * wide.width * 4,
                         wide.pixels.begin() + static_cast<size_t>(top + banner.height) * wide.width * 4);
    // A picture about as tall as wide loses its subject in that band: the whole picture stands in
    // the middle, over the band dimmed.
    const Meshform::FlatSize whole = Meshform::FlatPictureSize(mesh->bounds, 1000);
    // The width the whole picture has at the banner's height. For a 1000 x 480 banner a square
    // picture gives 480, and 1440 > 2000 fails, so it is laid over the band; one twice as wide as
    // tall gives 960, and 2880 > 2000 keeps the plain band.
    const int fitWidth = banner.height * whole.width / std::max(1, whole.height);
    if (fitWidth * 3 > banner.width * 2) {
        WritePng(path, banner);
        return;
    }
    // Dims the three colour bytes to three fifths (200 becomes 120) and leaves alpha alone.
    for (size_t i = 0; i < banner.pixels.size(); i += 4)
        for (int k = 0; k < 3; ++k) banner.pixels[i + k] = static_cast<uint8_t>(banner.pixels[i + k] * 3 / 5);
    const Meshform::RgbaImage fit = Meshform::RenderPiecesFlat(pieces, mesh->bounds, fitWidth);
    const int left = (banner.width - fit.width) / 2, down = (banner.height - fit.height) / 2;
    // The second test in each loop stops at the banner's far edge, should rounding make the fitted
    // picture a pixel larger than the band.
    for (int y = 0; y < fit.height && down + y < banner.height; ++y) {
        for (int x = 0; x < fit.width && left + x < banner.width; ++x) {
            const uint8_t* from = &fit.pixels[(static_cast<size_t>(y) * fit.width + x) * 4];
            uint8_t* to = &banner.pixels[(static_cast<size_t>(down + y) * banner.width + left + x) * 4];
            // Blends by the picture's own alpha, so the dimmed band shows through where nothing is
            // drawn: 200 at alpha 128 over 100 gives 150.
            for (int k = 0; k < 3; ++k)
                to[k] = static_cast<uint8_t>((from[k] * from[3] + to[k] * (255 - from[3])) / 255);
        }
    }
    WritePng(path, banner);
}

}  // namespace CatalogueBuild
