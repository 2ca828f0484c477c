#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/atlas.h"
#include "platform/ui/rect_layout.h"

struct _TTF_Font;

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };
// What happens to lines below the rectangle: drawn anyway, or left out.
enum class TextOverflow { Overflow, Truncate };

struct TextStyle {
    std::string font;  // a file name under the system's DejaVu folder, a path, or "" for DejaVuSans
    float size = 40;   // UI units
    float lineSpacing = 1.0f;
    TextAlign align = TextAlign::Left;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
    bool wrap = true;
    TextOverflow overflow = TextOverflow::Overflow;
    bool operator==(const TextStyle&) const = default;
};

// One glyph to draw, in the text box's units (y up).
struct GlyphQuad {
    glm::vec2 min, max;
    glm::vec2 uvMin, uvMax;  // uvMin at the top left
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    const Texture* page = nullptr;  // of the first glyph: a text's glyphs share a page as a rule
    int lines = 0;
    float preferredWidth = 0;   // the widest line with no wrapping
    float preferredHeight = 0;  // every line at the box's width
    bool truncated = false;
    std::vector<const Texture*> pages;  // one per quad when they do not share one
};

// Fonts through SDL2_ttf, opened once per file and pixel size; each glyph is drawn once into the
// UI atlas. A character the font lacks shows as a box; a font that cannot be opened falls back
// to the default one (and is logged once).
class FontLibrary {
public:
    static constexpr int MAX_PIXEL_SIZE = 400;
    static FontLibrary& Instance();
    static std::string DefaultFontPath();

    // Lays `utf8` out in `box` (UI units) with glyphs of `unitsToPixels` x style.size pixels.
    void Layout(const std::string& utf8, const TextStyle& style, glm::vec2 box, float unitsToPixels, TextLayout& out);
    // Drops every face and glyph (after the atlas was reset).
    void Reset();
    size_t GlyphsCached() const;

private:
    struct Glyph {
        bool drawn = false;       // has pixels (a space has none)
        glm::ivec2 offset{0, 0};  // of the image's top left from the pen, y down from the line top
        glm::ivec2 size{0, 0};
        AtlasRegion region;
        int advance = 0;
    };
    struct Face {
        _TTF_Font* font = nullptr;
        int ascent = 0, height = 0, lineSkip = 0;
        std::unordered_map<uint32_t, Glyph> glyphs;
    };
    Face* FaceFor(const std::string& font, int pixelSize);
    const Glyph& GlyphFor(Face& face, int pixelSize, uint32_t codepoint);

    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces;
    std::map<std::string, bool> reported;
    std::vector<uint32_t> codepoints;  // scratch, kept between calls
    unsigned atlasGeneration = 0;
    bool ready = false;
};

// UTF-8 to code points; a byte that starts no valid sequence becomes U+FFFD.
void DecodeUtf8(const std::string& text, std::vector<uint32_t>& out);
