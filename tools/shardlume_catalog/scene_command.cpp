/*
 * Parses the arguments of the scene command, has RenderScene fill a texture and writes it as a
 * PNG. Arguments are all read before anything is drawn, and every failure, a failed write
 * included, returns EXIT_USAGE.
 */
#include <charconv>
#include <cstdio>

#include "commands.h"
#include "platform/image/png_encoder.h"
#include "scenes.h"

int RunScene(const std::vector<std::string>& arguments) {
    std::string name, output;
    int width = 960, height = 720;
    uint64_t seed = 1;
    bool ok = true;
    auto number = [&](const std::string& text, auto& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be a number, so "12x" is refused, as is "-1" for the unsigned seed.
        // `ok` never turns true again after one bad value.
        ok = ok && error == std::errc() && end == text.data() + text.size();
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "-o" && i + 1 < arguments.size()) {
            output = arguments[++i];
        } else if (a == "--width" && i + 1 < arguments.size()) {
            number(arguments[++i], width);
        } else if (a == "--height" && i + 1 < arguments.size()) {
            number(arguments[++i], height);
        } else if (a == "--seed" && i + 1 < arguments.size()) {
            number(arguments[++i], seed);
        } else if (name.empty() && !a.starts_with("-")) {
            // The first argument without a dash is the scene; a second one, or an option with no
            // value after it, falls through to the error below.
            name = a;
        } else {
            ok = false;
        }
    }
    if (!ok || name.empty() || output.empty() || width < 1 || height < 1 || width > 8192 || height > 8192) {
        std::string names;
        // The list comes from the scene table, so a new scene shows up here by itself.
        for (const std::string& n : SceneNames()) names += " " + n;
        std::fprintf(stderr,
                     "usage: shardlume-catalog scene NAME -o OUT.png [--width W] [--height H] [--seed S]\n"
                     "scenes:%s\n",
                     names.c_str());
        return EXIT_USAGE;
    }
    Texture image;
    if (!RenderScene(name, width, height, seed, image)) {
        std::fprintf(stderr, "shardlume-catalog: no scene called %s\n", name.c_str());
        return EXIT_USAGE;
    }
    std::string error;
    if (!PngEncoder::WriteRgba(output, image.width, image.height, image.pixels, error)) {
        std::fprintf(stderr, "shardlume-catalog: cannot write %s: %s\n", output.c_str(), error.c_str());
        return EXIT_USAGE;
    }
    return EXIT_DONE;
}
