#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/image/texture.h"

// The UI's sprites by name, from a manifest of SVG files (assets/ui/sprites.json):
//   {"sprites": {"button": {"svg": "button.svg", "size": 160, "border": [48, 48, 48, 48]}}}
// `size` is the sprite's width in UI units (the height follows the drawing), `border` the sliced
// border (left, bottom, right, top) in UI units. Each sprite is rasterised on first use at the
// canvas's pixels per unit, anti-aliased, into the UI atlas.
class UiSprites {
public:
    struct Entry {
        std::string svg;  // path of the file
        float width = 64;
        glm::vec4 border{0, 0, 0, 0};
    };
    // SVG text in, premultiplied RGBA8 pixels (rows top to bottom) of `width` pixels out; false
    // when the drawing cannot be read. Installed by the app (our SVG import lives above this layer).
    using Rasterizer =
        std::function<bool(const std::string& svg, int width, int& height, std::vector<uint8_t>& pixels)>;
    static inline Rasterizer rasterizer;

    static UiSprites& Instance();

    // Reads a manifest (its SVG paths relative to its folder); false and the reason when it does not read.
    bool LoadManifest(const std::string& path, std::string& error);
    bool Has(const std::string& name) const { return entries.count(name) != 0; }
    const Entry* Find(const std::string& name) const;
    // The sprite at `pixelsPerUnit`, made on first use; none when the name is unknown or the SVG
    // does not rasterise (logged once per name).
    std::shared_ptr<Sprite> Get(const std::string& name, float pixelsPerUnit);
    // A magenta and black checker: what a missing sprite draws, so that it shows.
    std::shared_ptr<Sprite> Placeholder();
    // Forgets the rasterised sprites (after the atlas was reset, or to rasterise at a new scale).
    void DropSprites();
    void Reset();

private:
    std::map<std::string, Entry> entries;
    std::map<std::pair<std::string, int>, std::shared_ptr<Sprite>> made;
    std::set<std::string> failed;
    std::shared_ptr<Sprite> placeholder;
    unsigned atlasGeneration = 0;
};
