/*
 * Runs the `lowpoly` command: reads the options, loads and decodes one image, and saves the SVG
 * text that MakeLowPoly returns. Bad arguments and files that can't be read or written end in
 * EXIT_USAGE, while an image that is too large, can't be decoded or can't be turned into art ends
 * in EXIT_FAILED. The output is opened only once the art exists, so an earlier failure leaves an
 * existing file as it was.
 */
#include <charconv>
#include <cstdio>
#include <fstream>

#include "commands.h"
#include "lowpoly.h"
#include "platform/core/file_system.h"
#include "platform/image/image_decoder.h"

namespace {

constexpr int DEFAULT_TRIANGLES = 3000;

int Usage() {
    std::fprintf(stderr,
                 "usage: shardlume-catalog lowpoly IMAGE.png|jpg -o OUT.svg [--triangles N] [--seed S]   (N: %d..%d, "
                 "default %d)\n",
                 LOWPOLY_MIN_TRIANGLES, LOWPOLY_MAX_TRIANGLES, DEFAULT_TRIANGLES);
    return EXIT_USAGE;
}

// The whole text must be a number: for "12x" parsing stops at the x, short of the end, and fails.
// Values too large for T fail too.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int RunLowPoly(const std::vector<std::string>& arguments) {
    std::string input, output;
    int triangles = DEFAULT_TRIANGLES;
    uint64_t seed = 1;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // An option given last, without its value, matches no branch and falls through to the
        // usage text.
        if ((a == "-o" || a == "--output") && i + 1 < arguments.size()) {
            output = arguments[++i];
        } else if (a == "--triangles" && i + 1 < arguments.size()) {
            if (!ParseNumber(arguments[++i], triangles)) return Usage();
        } else if (a == "--seed" && i + 1 < arguments.size()) {
            if (!ParseNumber(arguments[++i], seed)) return Usage();
        } else if (input.empty() && !a.starts_with("-")) {
            input = a;
        } else {
            return Usage();
        }
    }
    if (input.empty() || output.empty()) return Usage();
    if (triangles < LOWPOLY_MIN_TRIANGLES || triangles > LOWPOLY_MAX_TRIANGLES) {
        std::fprintf(stderr, "shardlume-catalog: --triangles must be from %d to %d, not %d\n", LOWPOLY_MIN_TRIANGLES,
                     LOWPOLY_MAX_TRIANGLES, triangles);
        return EXIT_USAGE;
    }

    std::vector<uint8_t> bytes;
    try {
        bytes = FileSystem::ReadAllBytes(input);
    } catch (const FileError& e) {
        std::fprintf(stderr, "shardlume-catalog: %s\n", e.what());
        return EXIT_USAGE;
    }
    int width = 0, height = 0;
    // Checked before decoding, so an oversized image is refused without unpacking it. If the size
    // can't be read, Decode below gets to report the problem.
    if (ImageDecoder::ReadSize(bytes, width, height) &&
        (width > ImageDecoder::MAX_DIMENSION || height > ImageDecoder::MAX_DIMENSION)) {
        std::fprintf(stderr, "shardlume-catalog: %s is %d x %d pixels; at most %d on a side (scale it down first)\n",
                     input.c_str(), width, height, ImageDecoder::MAX_DIMENSION);
        return EXIT_FAILED;
    }
    Texture image;
    std::string error;
    if (!ImageDecoder::Decode(bytes, image, error)) {
        std::fprintf(stderr, "shardlume-catalog: %s is not a PNG or JPEG image that can be decoded: %s\n",
                     input.c_str(), error.c_str());
        return EXIT_FAILED;
    }
    const std::string svg = MakeLowPoly(image, triangles, seed, error);
    if (svg.empty()) {
        std::fprintf(stderr, "shardlume-catalog: %s: %s\n", input.c_str(), error.c_str());
        return EXIT_FAILED;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << svg;
    // Closing flushes the buffer, so the test below also catches a write that fails only at the
    // end.
    out.close();
    if (!out) {
        std::fprintf(stderr, "shardlume-catalog: cannot write %s\n", output.c_str());
        return EXIT_USAGE;
    }
    std::printf("%s: %d triangles from %d x %d pixels\n", output.c_str(), triangles, image.width, image.height);
    return EXIT_DONE;
}
