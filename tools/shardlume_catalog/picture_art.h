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

// The thumbnail of the pieces of `source`, drawn flat, written as PNG at `path`.
void WriteThumbnail(const std::vector<MeshObject>& pieces, const Meshform::Bounds& bounds,
                    const std::filesystem::path& source, const std::filesystem::path& path);

// The banner of a pack: the picture at `source` drawn wide and cut to the banner's shape around its
// middle, written as PNG at `path`.
void WriteBanner(const std::filesystem::path& source, const std::filesystem::path& path);

}  // namespace CatalogueBuild
