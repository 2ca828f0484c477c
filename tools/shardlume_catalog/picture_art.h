#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vector_import/mesh/mesh.h"

// The pictures through the game's own import, and what the catalogue draws of them.
namespace CatalogueBuild {

// Imports `svg` (read from `file`) as the game does; a BuildError says why the game cannot build it.
void ImportPicture(const std::string& svg, const std::filesystem::path& file, std::shared_ptr<Meshform::Mesh>& mesh,
                   std::vector<MeshObject>& pieces);

// Images are drawn at the size the menu shows them, one pixel a layout unit (a phone's 1080 units
// across, a tablet's 1536 at twice its points), so none is stretched up: a grid cell's thumbnail
// fills its 456-unit square, a full-width cell's is as large as the game takes an image unscaled
// (1024 x 512 pixels in all), a pack's banner fills its 1000 x 480 cell, a card its 780 x 400 picture.
constexpr int THUMB_WIDTH = 456;
constexpr int LARGE_THUMB_WIDTH = 720;
constexpr int BANNER_WIDTH = 1000, BANNER_HEIGHT = 480;
constexpr int CARD_WIDTH = 780, CARD_HEIGHT = 400;

// The thumbnail of the pieces of `source`, drawn flat `width` pixels wide, written as PNG at `path`.
void WriteThumbnail(const std::vector<MeshObject>& pieces, const Meshform::Bounds& bounds,
                    const std::filesystem::path& source, const std::filesystem::path& path, int width);

// A banner (a pack's, a card's): the picture at `source` drawn `width` wide and cut to `height`
// around its middle (for a picture not much wider than the banner is tall, with the whole picture
// laid over the middle of that band), written as PNG at `path`.
void WriteBanner(const std::filesystem::path& source, const std::filesystem::path& path, int width, int height);

}  // namespace CatalogueBuild
