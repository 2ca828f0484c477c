#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/texture.h"

// The backgrounds a composed picture's subjects stand on: sky, hills, water, a room... drawn by us,
// so the same name, palette and seed paint the same pixels.
namespace Backdrops {

using Rgb = std::array<uint8_t, 3>;

// Paints `image` (its size already set) opaque. `palette` replaces the backdrop's own colours from
// the first on; false when `name` is not a backdrop.
bool Paint(const std::string& name, const std::vector<Rgb>& palette, uint64_t seed, Texture& image);
std::vector<std::string> Names();

}  // namespace Backdrops
