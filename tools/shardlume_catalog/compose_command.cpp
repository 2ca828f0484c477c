/*
 * Runs the compose command: reads its arguments, then turns one scene file, or each .json file
 * directly in a folder, into an SVG. ComposeFile does the work for one scene, and one ArtShelf
 * serves the whole run, so the icon set is parsed at most once. A BuildError ends the run with a
 * message and EXIT_FAILED.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "build_support.h"
#include "commands.h"
#include "compose.h"
#include "platform/image/png_encoder.h"
#include "vector_import/reader/global_settings.h"

namespace fs = std::filesystem;
using namespace CatalogueBuild;

namespace {

void ComposeFile(const fs::path& scene, const fs::path& out, ArtShelf& shelf, const std::string& flat) {
    const Scene s = ReadScene(ReadFile(scene), scene.string());
    if (!flat.empty()) {
        // The flat PNG is written before the low-poly step, so it is there to look at even if that
        // step fails. ComposeScene paints the scene again for itself.
        const Texture painted = PaintScene(s, shelf, scene.string());
        std::string error;
        if (!PngEncoder::WriteRgba(flat, painted.width, painted.height, painted.pixels, error))
            throw BuildError(flat + ": cannot be written: " + error);
    }
    WriteFile(fs::absolute(out), ComposeScene(s, shelf, scene.string()));
}

}  // namespace

int RunCompose(const std::vector<std::string>& arguments) {
    std::string input, output, art, flat;
    bool ok = true;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // An option given last, without its value, matches none of these branches and ends in the
        // usage message, as does a second input.
        if (a == "-o" && i + 1 < arguments.size()) {
            output = arguments[++i];
        } else if (a == "--art" && i + 1 < arguments.size()) {
            art = arguments[++i];
        } else if (a == "--flat" && i + 1 < arguments.size()) {
            flat = arguments[++i];
        } else if (input.empty() && !a.starts_with("-")) {
            input = a;
        } else {
            ok = false;
        }
    }
    if (!ok || input.empty() || output.empty() || art.empty()) {
        std::fprintf(stderr,
                     "usage: shardlume-catalog compose SCENE.json -o OUT.svg --art DIR [--flat OUT.png]\n"
                     "       shardlume-catalog compose SCENES -o FOLDER --art DIR   (every SCENES/*.json)\n");
        return EXIT_USAGE;
    }
    // Set before the first ComposeFile, because that is where the vector import starts.
    auto settings = std::make_shared<Meshform::GlobalSettings>();
    settings->levelOfLog = Meshform::LogLevel::ERRORS;
    Meshform::GlobalSettings::current = settings;
    ArtShelf shelf{fs::path(art)};
    try {
        if (!fs::is_directory(input)) {
            if (!fs::is_regular_file(input)) {
                std::fprintf(stderr, "shardlume-catalog: %s: cannot be read\n", input.c_str());
                return EXIT_USAGE;
            }
            ComposeFile(input, output, shelf, flat);
            return EXIT_DONE;
        }
        std::vector<fs::path> scenes;
        for (const auto& entry : fs::directory_iterator(input))
            if (entry.is_regular_file() && entry.path().extension() == ".json") scenes.push_back(entry.path());
        // Directory order is unspecified; sorting makes the order of work, and so the first scene
        // to fail, the same on every run.
        std::sort(scenes.begin(), scenes.end());
        // "cat.json" becomes "cat.svg" in the output folder. The empty last argument means no flat
        // PNG in this form. A failing scene stops the loop, and files already written stay.
        for (const fs::path& scene : scenes)
            ComposeFile(scene, fs::path(output) / (scene.stem().string() + ".svg"), shelf, "");
    } catch (const BuildError& e) {
        std::fprintf(stderr, "shardlume-catalog: %s\n", e.what());
        return EXIT_FAILED;
    }
    return EXIT_DONE;
}
