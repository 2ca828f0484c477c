#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The UI sprites as rasterised once, kept in a folder (the cache folder's "ui-sprites"): one file a
// sprite and width, named by a hash of the drawing's text, the width and `recipe` (what drew it: a
// file made by another build of the game is not taken).
// A file is taken only when its header names that same drawing, width and format and its pixels add
// up; anything else (damaged, cut short, from another version) is drawn again and written anew, by a
// whole file renamed into place.
class SpriteCache {
public:
    SpriteCache(std::string folder, std::string recipe) : folder(std::move(folder)), recipe(std::move(recipe)) {}

    // The stored pixels of `svg` at `width` (premultiplied RGBA8); false when there are none to trust.
    bool Read(const std::string& svg, int width, int& height, std::vector<uint8_t>& pixels) const;
    // Stores them (false when the folder cannot be written; the game goes on without).
    bool Write(const std::string& svg, int width, int height, const std::vector<uint8_t>& pixels) const;
    std::string PathOf(const std::string& svg, int width) const;

private:
    uint64_t KeyOf(const std::string& svg, int width) const;
    std::string folder;
    std::string recipe;
};
