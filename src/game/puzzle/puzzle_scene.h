#pragma once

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
