/*
 * Turns named SVG files into sprites that point at regions of the shared UI atlas. LoadManifest
 * fills the entries; Get looks one up, rasterises it at the pixel width wanted, adds it to the
 * atlas and keeps the sprite by name and width. Get and Placeholder first compare the atlas
 * generation with the one they last saw and drop their sprites when it changed, as those point at
 * regions of the earlier atlas. The rasteriser has to be installed before the first Get, because a
 * failed name is not tried again until Reset.
 */
#include "platform/ui/ui_sprites.h"

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/ui/atlas.h"

UiSprites& UiSprites::Instance() {
    // Never destroyed, so it can still be reached while other objects are freed at exit.
    static UiSprites* sprites = new UiSprites;
    return *sprites;
}

// Entries are stored as they are read: names from an earlier manifest stay unless this one has
// them too, and those read before a bad sprite are kept when it returns false.
bool UiSprites::LoadManifest(const std::string& path, std::string& error) {
    std::string text;
    try {
        text = FileSystem::ReadAllText(path);
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    // Parsing with exceptions off gives a discarded value for malformed text, which the next check
    // catches.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object()) {
        error = path + ": not a sprite manifest ({\"sprites\": {NAME: {\"svg\": FILE, ...}}})";
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (const auto& [name, value] : doc["sprites"].items()) {
        Entry e;
        try {
            // A field of the wrong type or a border with fewer than four numbers throws from the
            // JSON library, and an unknown key throws below; the same handler adds the sprite's
            // name to the message.
            for (const auto& [key, field] : value.items()) {
                if (key == "svg")
                    e.svg = (folder / field.get<std::string>()).string();
                else if (key == "size")
                    e.width = field.get<float>();
                else if (key == "border")
                    e.border = {field.at(0).get<float>(), field.at(1).get<float>(), field.at(2).get<float>(),
                                field.at(3).get<float>()};
                else
                    throw std::invalid_argument("unknown field \"" + key + "\"");
            }
        } catch (const std::exception& x) {
            error = path + ": sprite " + name + ": " + x.what();
            return false;
        }
        if (e.svg.empty() || e.width <= 0) {
            error = path + ": sprite " + name + ": wants \"svg\" and a positive \"size\"";
            return false;
        }
        entries[name] = e;
    }
    return true;
}

const UiSprites::Entry* UiSprites::Find(const std::string& name) const {
    const auto found = entries.find(name);
    return found == entries.end() ? nullptr : &found->second;
}

std::shared_ptr<Sprite> UiSprites::Get(const std::string& name, float pixelsPerUnit) {
    if (UiAtlas::Instance().generation() != atlasGeneration) {
        DropSprites();
        atlasGeneration = UiAtlas::Instance().generation();
    }
    const Entry* entry = Find(name);
    if (!entry || failed.count(name)) return nullptr;
    // A sprite 160 units wide at 2.5 pixels per unit is made 400 pixels wide; a tiny one still
    // gets one pixel.
    const int width = std::max(1, static_cast<int>(std::lround(entry->width * pixelsPerUnit)));
    // Keyed by the rounded width, so scales that round to the same number of pixels share one
    // sprite and one atlas region.
    const auto key = std::make_pair(name, width);
    if (auto found = made.find(key); found != made.end()) return found->second;
    // Remembers the name, so that later calls return early instead of reading the file and logging
    // again at each draw.
    const auto fail = [&](const std::string& why) {
        Log::Error("UI sprite " + name + " (" + entry->svg + "): " + why);
        failed.insert(name);
        return nullptr;
    };
    if (!rasterizer) return fail("no SVG rasteriser installed");
    std::string svg;
    try {
        svg = FileSystem::ReadAllText(entry->svg);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    int height = 0;
    std::vector<uint8_t> pixels;
    // Add gets a bare pointer, so the buffer must hold exactly four bytes per pixel for the size
    // passed with it. The cast makes the product a size_t before it can overflow an int.
    if (!rasterizer(svg, width, height, pixels) || height <= 0 ||
        pixels.size() != static_cast<size_t>(width) * height * 4) {
        return fail("the drawing does not rasterise");
    }
    const auto region = UiAtlas::Instance().Add(width, height, pixels.data());
    if (!region) return fail("too large for the atlas");
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = UiAtlas::Instance().PageOf(region->page)->texture;
    sprite->rect = Rect{static_cast<float>(region->position.x), static_cast<float>(region->position.y),
                        static_cast<float>(width), static_cast<float>(height)};
    // Taken from the rounded width, so the sprite keeps its size in units: 33 units at 1.25 round
    // to 41 pixels, and 41 / 33 pixels per unit gives 33 units again.
    sprite->pixelsPerUnit = static_cast<float>(width) / entry->width;
    made[key] = sprite;
    return sprite;
}

std::shared_ptr<Sprite> UiSprites::Placeholder() {
    if (UiAtlas::Instance().generation() != atlasGeneration) {
        DropSprites();
        atlasGeneration = UiAtlas::Instance().generation();
    }
    if (placeholder) return placeholder;
    constexpr int SIZE = 16;
    std::vector<uint8_t> px(SIZE * SIZE * 4);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            // Squares of four pixels: (5, 0) falls in square (1, 0), an odd sum, and is black; (5,
            // 5) falls in (1, 1) and is magenta.
            const bool magenta = ((x / 4) + (y / 4)) % 2 == 0;
            uint8_t* p = &px[(y * SIZE + x) * 4];
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    }
    const auto region = UiAtlas::Instance().Add(SIZE, SIZE, px.data());
    // Made even when the atlas has no room, so callers get a sprite without a texture rather than
    // null.
    placeholder = std::make_shared<Sprite>();
    if (region) {
        placeholder->texture = UiAtlas::Instance().PageOf(region->page)->texture;
        placeholder->rect =
            Rect{static_cast<float>(region->position.x), static_cast<float>(region->position.y), SIZE, SIZE};
    }
    placeholder->pixelsPerUnit = 1;
    return placeholder;
}

// Sprites still held elsewhere live on through their shared pointers. Failed names are kept, so a
// new scale does not retry them.
void UiSprites::DropSprites() {
    made.clear();
    placeholder.reset();
}

void UiSprites::Reset() {
    DropSprites();
    entries.clear();
    failed.clear();
}
