#pragma once

#include <cstdint>
#include <memory>
#include <vector>

enum class TextureWrapMode { Clamp, Repeat };
enum class FilterMode { Point, Bilinear };

// An 8-bit RGBA image in memory (rows top to bottom). The renderer uploads it on first use; here it
// is only pixels, so it works without a window.
class Texture {
public:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;
    bool mipmaps = false;
    // Set once the pixels are final (no further changes expected); the renderer may then drop the
    // memory copy after upload.
    bool final = false;

    // The pixel at (x, y), counting y from the top.
    const uint8_t* Pixel(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

// A sprite shows a rectangle of a texture. It refers to its texture, which is not freed with it.
class Sprite {
public:
    std::shared_ptr<Texture> texture;
    Rect rect;
    float pivotX = 0.5f, pivotY = 0.5f;  // fraction of the rectangle
    float pixelsPerUnit = 100.0f;
    int extrude = 1;
    bool fullRectMesh = true;

    // A sprite over the whole texture with the game's conventions.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture);
};
