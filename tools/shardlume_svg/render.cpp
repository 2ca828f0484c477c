/*
 * Draws an SVG as a flat PNG of a requested width. The arguments are parsed in full before
 * LoadPicture does any work; then the pieces and the mesh bounds go to RenderPiecesFlat, and its
 * pixels to the PNG encoder. Sizes are reported from the image itself, since it can come back
 * smaller than asked for.
 */
#include <charconv>
#include <cstdio>
#include <iostream>

#include "commands.h"
#include "platform/image/png_encoder.h"
#include "vector_import/mesh/flat_renderer.h"

namespace {

constexpr int DEFAULT_WIDTH = 512;
constexpr int MAX_WIDTH = 8192;

int Usage() {
    std::fprintf(stderr, "usage: shardlume-svg render FILE.svg -o OUT.png [--width W]   (W: 1..%d, default %d)\n",
                 MAX_WIDTH, DEFAULT_WIDTH);
    return EXIT_USAGE;
}

}  // namespace

int RunRender(const std::vector<std::string>& arguments) {
    std::string input, output;
    int width = DEFAULT_WIDTH;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // A trailing -o has no value to take, so it fails this test and, starting with a dash,
        // ends in Usage().
        if ((a == "-o" || a == "--output") && i + 1 < arguments.size()) {
            output = arguments[++i];
        } else if (a == "--width" && i + 1 < arguments.size()) {
            const std::string& text = arguments[++i];
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
            // The whole text has to be a number in range: "64px" stops at the p and is refused, as
            // are 0 and 8193.
            if (error != std::errc() || end != text.data() + text.size() || width < 1 || width > MAX_WIDTH)
                return Usage();
        } else if (input.empty() && !a.starts_with("-")) {
            input = a;
        } else {
            return Usage();
        }
    }
    if (input.empty() || output.empty()) return Usage();

    BuiltPicture picture;
    if (const int status = LoadPicture(input, picture); status != EXIT_IMPORT_OK) return status;
    const Meshform::RgbaImage image = Meshform::RenderPiecesFlat(picture.pieces, picture.mesh->bounds, width);
    if (image.reduced) {
        std::fprintf(stderr,
                     "shardlume-svg: warning: %s is drawn at %d x %d, not %d wide: the flat picture's longer side is "
                     "at most %d pixels\n",
                     input.c_str(), image.width, image.height, width, Meshform::MAX_FLAT_SIDE);
    }
    std::string error;
    // A failed write shares EXIT_USAGE with bad arguments, as an unreadable input does in
    // LoadPicture.
    if (!PngEncoder::WriteRgba(output, image.width, image.height, image.pixels, error)) {
        std::fprintf(stderr, "shardlume-svg: cannot write %s: %s\n", output.c_str(), error.c_str());
        return EXIT_USAGE;
    }
    std::cout << output << ": " << image.width << " x " << image.height << ", " << picture.pieces.size() << " pieces\n";
    return EXIT_IMPORT_OK;
}
