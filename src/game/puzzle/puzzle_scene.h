#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/puzzle/picture_framing.h"
#include "game/puzzle/rotation_center.h"

// The 3-D half of every puzzle screen: the main camera keeping the picture framed, and the root of
// the cloud with the flat picture as its first child (sprite, mask and its "Bump" reveal). The flat
// picture starts hidden when `pictureHidden`; its sprite is the screen's to set.
struct PuzzleScene {
    RotationCenter* center;
    FramePicture* framing;
};
PuzzleScene CreatePuzzleScene(bool pictureHidden);

// A picture file's text; empty (the reason logged) when it cannot be read.
std::string ReadPictureFile(const std::string& path);
// A picture file read and imported as the game does: its drawing's bounds and its pieces, each
// empty when the file cannot be read or imported (the reason is logged).
void ImportPictureFile(const std::string& path, std::shared_ptr<Meshform::Mesh>& bounds,
                       std::optional<std::vector<MeshObject>>& pieces);
