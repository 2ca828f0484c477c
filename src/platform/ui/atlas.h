#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/image/texture.h"

// A place in an atlas page: pixels (y from the top row) and texture coordinates.
struct AtlasRegion {
    const Texture* page = nullptr;
    glm::ivec2 position{0, 0};
    glm::ivec2 size{0, 0};
    glm::vec2 uvMin{0, 0};  // top left
    glm::vec2 uvMax{0, 0};  // bottom right
};

// The UI's shared textures: square pages of premultiplied RGBA8 holding the SVG sprites, the
// glyphs of every font size and a white block, so that most of a screen draws from one texture.
// Regions are packed in shelves and never freed; a page that fills up starts the next one.
class UiAtlas {
public:
    static constexpr int PAGE_SIZE = 1024;

    struct Page {
        std::shared_ptr<Texture> texture;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
        unsigned long long revision = 0;    // grows when pixels change
        int dirtyTop = 0, dirtyBottom = 0;  // rows changed since the last upload (bottom exclusive)
    };

    static UiAtlas& Instance();

    // Copies premultiplied pixels (rows top to bottom) in; none when larger than a page.
    std::optional<AtlasRegion> Add(int width, int height, const uint8_t* premultipliedRgba);
    // A texel of opaque white, for plain rectangles.
    const AtlasRegion& White();
    glm::vec2 WhiteUv() { return (White().uvMin + White().uvMax) * 0.5f; }
    bool IsPage(const Texture* texture) const;
    Page* PageOf(const Texture* texture);
    const std::vector<Page>& Pages() const { return pages; }
    // Everything gone (tests); sprites and glyphs are made again on demand.
    void Reset();
    // Grows with every Reset, so caches holding regions know when to drop them.
    unsigned generation() const { return resets; }

private:
    std::vector<Page> pages;
    std::optional<AtlasRegion> white;
    unsigned resets = 0;
};
