/*
 * Packs small images into large shared textures, left to right in shelves stacked downwards. Add
 * places each image on the last page, opening a shelf or a page when needed, then records the
 * changed rows and raises the revision. Earlier pages receive nothing more.
 */
#include "platform/ui/atlas.h"

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"

namespace {
constexpr int PADDING = 1;  // transparent texels between regions: bilinear sampling stays inside
}

UiAtlas& UiAtlas::Instance() {
    static UiAtlas atlas;
    return atlas;
}

std::optional<AtlasRegion> UiAtlas::Add(int width, int height, const uint8_t* pixels) {
    if (width <= 0 || height <= 0 || width + PADDING > PAGE_SIZE || height + PADDING > PAGE_SIZE) {
        Log::Warning("UI atlas: an image of " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels does not fit a page");
        return std::nullopt;
    }
    // The open shelf is the lowest one, so a taller image may still join and deepen it. On a new
    // page a 30 x 20 image lands at (1, 1), moves shelfX to 32 and makes the shelf 21 high; the
    // next shelf starts at row 22.
    const auto sameShelf = [&](const Page& p) {
        return p.shelfX + width + PADDING <= PAGE_SIZE && p.shelfY + height + PADDING <= PAGE_SIZE;
    };
    const auto fits = [&](const Page& p) {
        return sameShelf(p) || p.shelfY + p.shelfHeight + height + PADDING <= PAGE_SIZE;
    };
    if (pages.empty() || !fits(pages.back())) {
        Page page;
        page.texture = std::make_shared<Texture>();
        page.texture->width = page.texture->height = PAGE_SIZE;
        page.texture->pixels.assign(static_cast<size_t>(PAGE_SIZE) * PAGE_SIZE * 4, 0);
        page.texture->wrapMode = TextureWrapMode::Clamp;
        page.shelfX = page.shelfY = PADDING;
        pages.push_back(std::move(page));
    }
    Page& p = pages.back();
    if (!sameShelf(p)) {
        p.shelfY += p.shelfHeight;
        p.shelfX = PADDING;
        p.shelfHeight = 0;
    }
    const glm::ivec2 at{p.shelfX, p.shelfY};
    p.shelfX += width + PADDING;
    p.shelfHeight = std::max(p.shelfHeight, height + PADDING);
    for (int y = 0; y < height; ++y) {
        std::memcpy(&p.texture->pixels[(static_cast<size_t>(at.y + y) * PAGE_SIZE + at.x) * 4],
                    pixels + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
    }
    // An empty range (bottom not below top) is replaced; otherwise the range grows to cover both,
    // including any rows between them.
    if (p.dirtyBottom <= p.dirtyTop) {
        p.dirtyTop = at.y;
        p.dirtyBottom = at.y + height;
    } else {
        p.dirtyTop = std::min(p.dirtyTop, at.y);
        p.dirtyBottom = std::max(p.dirtyBottom, at.y + height);
    }
    ++p.revision;
    AtlasRegion r;
    r.page = p.texture.get();
    r.position = at;
    r.size = {width, height};
    r.uvMin = glm::vec2(at) / static_cast<float>(PAGE_SIZE);
    r.uvMax = glm::vec2(at + r.size) / static_cast<float>(PAGE_SIZE);
    return r;
}

const AtlasRegion& UiAtlas::White() {
    if (!white) {
        // WhiteUv samples the middle of this block, so bilinear filtering there meets only white
        // texels.
        std::vector<uint8_t> block(3 * 3 * 4, 255);
        white = Add(3, 3, block.data());
    }
    return *white;
}

bool UiAtlas::IsPage(const Texture* texture) const {
    return std::any_of(pages.begin(), pages.end(), [&](const Page& p) { return p.texture.get() == texture; });
}

// The pointer leads into the vector: an Add that starts a page, or a Reset, can invalidate it.
UiAtlas::Page* UiAtlas::PageOf(const Texture* texture) {
    for (Page& p : pages) {
        if (p.texture.get() == texture) return &p;
    }
    return nullptr;
}

// Regions handed out earlier hold plain page pointers that do not keep the textures alive; holders
// must compare generation() before using them.
void UiAtlas::Reset() {
    pages.clear();
    white.reset();
    ++resets;
}
