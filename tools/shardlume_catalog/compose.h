#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "backdrops.h"
#include "description_reader.h"
#include "platform/image/texture.h"

// A picture maker's scene (one small JSON per picture): a backdrop, the subjects placed on it, and
// the pieces of the low-poly picture made from it.
namespace CatalogueBuild {

struct SceneSubject {
    std::string art;          // "fluent-emoji-flat:NAME" or "twemoji:CODEPOINTS"
    double x = 0.5, y = 0.5;  // its middle, as parts of the picture's width and height from the top left
    double size = 0.5;        // its longer side, as a part of the picture's side
    bool flip = false;        // mirrored left to right
};

struct Scene {
    std::string title;
    std::string backdrop;
    std::vector<Backdrops::Rgb> palette;
    uint64_t backdropSeed = 1;
    std::vector<SceneSubject> subjects;
    int pieces = 1500;
    uint64_t seed = 1;
};

constexpr int SCENE_SIDE = 720;  // the square the scene is painted on before it is turned low-poly

// Throws BuildError naming `where` for anything that is not a scene (unknown keys included).
Scene ReadScene(const std::string& json, const std::string& where);

// The art packages' folder: `root` holds node_modules/ of the installed packages.
class ArtShelf {
public:
    explicit ArtShelf(std::filesystem::path root) : root_(std::move(root)) {}
    // The subject's SVG document; throws BuildError when the art is not installed or unknown.
    std::string Svg(const std::string& art);
    // The npm package a subject's art comes from.
    static std::string PackageOf(const std::string& art);

private:
    std::filesystem::path root_;
    Json iconify_;  // the icon set, read once
};

// The scene painted flat: the backdrop with every subject laid over it in order.
Texture PaintScene(const Scene& scene, ArtShelf& shelf, const std::string& where);

// The scene as low-poly SVG text: the same scene and art give the same bytes.
std::string ComposeScene(const Scene& scene, ArtShelf& shelf, const std::string& where);

}  // namespace CatalogueBuild
