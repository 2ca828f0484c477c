#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/texture.h"

// Procedural scenes of our own to turn into low-poly art. False when `name` is not a scene.
bool RenderScene(const std::string& name, int width, int height, uint64_t seed, Texture& out);
std::vector<std::string> SceneNames();
