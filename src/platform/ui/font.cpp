/*
 * Lays out UTF-8 text as textured quads, using SDL_ttf for metrics and glyph images and the UI
 * atlas for storage. Layout picks a pixel size, gets a face from FaceFor, decodes the text, breaks
 * it into lines in one pass and places the glyphs in a second. GlyphFor draws a character on first
 * use and caches it in its face. Cached glyphs point into the atlas, so FaceFor drops every face
 * once the atlas generation changes. Measuring and placing must treat kerning, tabs and control
 * characters alike, or alignment drifts from what is drawn.
 */
#include "platform/ui/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/log.h"

void DecodeUtf8(const std::string& text, std::vector<uint32_t>& out) {
    out.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        // The lead byte tells how many bytes follow, or -1 if it cannot start a sequence. For C3
        // A9, one byte follows: the lead gives 3, then 3 << 6 | 0x29 is U+00E9.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        uint32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        // A sequence cut off by the end of the text is refused here, before its missing bytes
        // would be read.
        bool ok = extra >= 0 && i + extra < n;
        for (int k = 1; ok && k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) ok = false;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not characters.
        static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        // `ok` is tested first because `extra` may be -1, which must not index the table.
        if (ok && (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        out.push_back(ok ? cp : 0xFFFD);
        // A bad sequence uses up one byte only, so decoding picks up again at the next valid lead
        // byte.
        i += ok ? extra + 1 : 1;
    }
}

FontLibrary& FontLibrary::Instance() {
    static FontLibrary* library = new FontLibrary;  // never freed: TTF keeps running until exit
    return *library;
}

std::string FontLibrary::DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

// Face pointers and glyph references handed out earlier are dangling after this.
void FontLibrary::Reset() {
    for (auto& [key, face] : faces) {
        if (face->font) TTF_CloseFont(face->font);
    }
    faces.clear();
}

size_t FontLibrary::GlyphsCached() const {
    size_t n = 0;
    for (const auto& [key, face] : faces) n += face->glyphs.size();
    return n;
}

// Returns a face even when no font opened; its `font` is then null and the caller must check it.
// The pointer holds until the next Reset, as the map owns faces through unique_ptr.
FontLibrary::Face* FontLibrary::FaceFor(const std::string& font, int pixelSize) {
    if (!ready) {
        if (TTF_Init() != 0) Log::Error(std::string("Text: SDL_ttf does not start: ") + TTF_GetError());
        // Set even after a failed start, so the start is tried and logged once.
        ready = true;
    }
    // Done before the lookup, so a face whose glyphs refer to the old atlas contents is never
    // returned.
    if (UiAtlas::Instance().generation() != atlasGeneration) {
        Reset();
        atlasGeneration = UiAtlas::Instance().generation();
    }
    const auto key = std::make_pair(font, pixelSize);
    if (auto found = faces.find(key); found != faces.end()) return found->second.get();
    std::string path = font.empty() ? DefaultFontPath() : font;
    // A bare name is looked up in the DejaVu folder: "DejaVuSans-Bold" gains the folder and
    // ".ttf", while a name that contains a slash is used as it is.
    if (path.find('/') == std::string::npos) {
        path = "/usr/share/fonts/truetype/dejavu/" + path + (path.ends_with(".ttf") ? "" : ".ttf");
    }
    auto face = std::make_unique<Face>();
    face->font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!face->font && path != DefaultFontPath()) {
        if (!reported[path]) Log::Error("Text: no font " + path + " (" + TTF_GetError() + "), using the default one");
        reported[path] = true;
        // The fallback is stored under the requested name and size, so later calls find it without
        // trying the bad path again.
        face->font = TTF_OpenFont(DefaultFontPath().c_str(), pixelSize);
    }
    if (!face->font) {
        if (!reported[""])
            Log::Error("Text: the default font " + DefaultFontPath() + " does not open: " + TTF_GetError());
        reported[""] = true;
    } else {
        TTF_SetFontHinting(face->font, TTF_HINTING_LIGHT);
        face->ascent = TTF_FontAscent(face->font);
        face->height = TTF_FontHeight(face->font);
        face->lineSkip = TTF_FontLineSkip(face->font);
    }
    // Failures are cached too, which spares opening the file again on every layout.
    return faces.emplace(key, std::move(face)).first->second.get();
}

namespace {

// The box drawn for a character the font does not have: an outline, so it reads as "missing".
std::vector<uint8_t> MissingBox(int w, int h, int line) {
    // Starts fully transparent; border pixels get 255 in all four channels, which is opaque white,
    // so the box takes the text's tint like a glyph.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (x < line || y < line || x >= w - line || y >= h - line) {
                std::fill_n(&px[(static_cast<size_t>(y) * w + x) * 4], 4, uint8_t{255});
            }
        }
    }
    return px;
}

}  // namespace

// The reference stays valid while more glyphs are added, since unordered_map does not move its
// elements; Reset ends it. A glyph the atlas does not accept is cached with `drawn` false and
// still advances the pen.
const FontLibrary::Glyph& FontLibrary::GlyphFor(Face& face, int pixelSize, uint32_t cp) {
    if (auto found = face.glyphs.find(cp); found != face.glyphs.end()) return found->second;
    Glyph g;
    if (face.font && TTF_GlyphIsProvided32(face.font, cp)) {
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        TTF_GlyphMetrics32(face.font, cp, &minX, &maxX, &minY, &maxY, &advance);
        g.advance = advance;
        SDL_Surface* drawn = TTF_RenderGlyph32_Blended(face.font, cp, SDL_Color{255, 255, 255, 255});
        SDL_Surface* rgba = drawn ? SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        if (rgba) {
            // Cropped to its ink, premultiplied (the colour is white, so every channel is coverage).
            const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
            // The bounds start inside out, so an image without ink, such as a space, leaves right
            // below left and is skipped.
            int left = rgba->w, right = -1, top = rgba->h, bottom = -1;
            for (int y = 0; y < rgba->h; ++y) {
                for (int x = 0; x < rgba->w; ++x) {
                    // Rows are stepped by pitch, which may be larger than the width times four;
                    // byte 3 of a pixel is its alpha.
                    if (pixels[y * rgba->pitch + x * 4 + 3] == 0) continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            if (right >= left) {
                g.size = {right - left + 1, bottom - top + 1};
                std::vector<uint8_t> ink(static_cast<size_t>(g.size.x) * g.size.y * 4);
                for (int y = 0; y < g.size.y; ++y) {
                    for (int x = 0; x < g.size.x; ++x) {
                        const uint8_t a = pixels[(top + y) * rgba->pitch + (left + x) * 4 + 3];
                        std::fill_n(&ink[(static_cast<size_t>(y) * g.size.x + x) * 4], 4, a);
                    }
                }
                // The surface starts where the ink does when the glyph reaches left of the pen.
                g.offset = {left + std::min(0, minX), top};
                if (auto region = UiAtlas::Instance().Add(g.size.x, g.size.y, ink.data())) {
                    g.region = *region;
                    g.drawn = true;
                }
            }
        }
        // Either surface may be null here, and SDL_FreeSurface accepts that.
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(drawn);
    } else if (cp != '\n') {
        // At 40 pixels the box is 22 wide with a 2-pixel line, and the pen advances 27. Its top
        // offset is the ascent minus its height, so it stands on the baseline.
        const int w = std::max(3, pixelSize * 55 / 100), h = std::max(4, face.ascent * 75 / 100);
        const int line = std::max(1, pixelSize / 16);
        const std::vector<uint8_t> box = MissingBox(w, h, line);
        g.advance = w + std::max(1, pixelSize / 8);
        g.size = {w, h};
        g.offset = {std::max(1, pixelSize / 16), face.ascent - h};
        if (auto region = UiAtlas::Instance().Add(w, h, box.data())) {
            g.region = *region;
            g.drawn = true;
        }
    }
    return face.glyphs.emplace(cp, g).first->second;
}

// Fills `out` afresh, reusing its memory. Measuring is done in pixels and results are divided by
// unitsToPixels, which must be positive. Without a usable font the layout stays empty, with zero
// lines.
void FontLibrary::Layout(const std::string& utf8, const TextStyle& style, glm::vec2 box, float unitsToPixels,
                         TextLayout& out) {
    out.quads.clear();
    out.pages.clear();
    out.page = nullptr;
    out.lines = 0;
    out.preferredWidth = out.preferredHeight = 0;
    out.truncated = false;
    // Glyphs past a page of the atlas could not be kept anyway; a layout asking for more gets less.
    const float wanted = style.size * unitsToPixels;
    // A NaN would pass through clamp and has no defined rounding, so non-finite sizes become 1.
    // Size 40 at scale 1.5 gives 60 pixels; anything above the limit gives 400.
    const int pixelSize =
        std::isfinite(wanted) ? static_cast<int>(std::lround(std::clamp(wanted, 1.0f, float(MAX_PIXEL_SIZE)))) : 1;
    Face* face = FaceFor(style.font, pixelSize);
    if (!face || !face->font) return;
    DecodeUtf8(utf8, codepoints);
    const float toUnits = 1.0f / unitsToPixels;
    const float wrapWidth = box.x * unitsToPixels;
    const float lineStep = face->lineSkip * style.lineSpacing;

    // Pass 1: break into lines: [begin, end) of code points, with their widths in pixels.
    struct Line {
        size_t begin, end;
        float width;
    };
    thread_local std::vector<Line> lines;
    lines.clear();
    float naturalWidest = 0, natural = 0;
    // lastSpace is the latest place where the current line may break, and SIZE_MAX means there is
    // none.
    size_t begin = 0, lastSpace = SIZE_MAX;
    float width = 0, widthAtSpace = 0;
    uint32_t previous = 0;
    // Returns the advance with kerning against the previous character, which it then replaces.
    // Calls must follow text order, and `previous` must be zeroed where a line starts.
    const auto advanceOf = [&](uint32_t cp) {
        if (cp == '\t') cp = ' ';
        int kern = previous ? TTF_GetFontKerningSizeGlyphs32(face->font, previous, cp) : 0;
        previous = cp;
        return static_cast<float>(GlyphFor(*face, pixelSize, cp).advance + kern);
    };
    for (size_t i = 0; i < codepoints.size(); ++i) {
        const uint32_t cp = codepoints[i];
        if (cp == '\n') {
            lines.push_back({begin, i, width});
            naturalWidest = std::max(naturalWidest, natural);
            natural = width = 0;
            begin = i + 1;
            lastSpace = SIZE_MAX;
            previous = 0;
            continue;
        }
        // Other control characters take no room; the second pass skips them as well.
        if (cp < 0x20 && cp != '\t') continue;
        const float a = advanceOf(cp);
        natural += a;
        if (cp == ' ' || cp == '\t') {
            lastSpace = i;
            // The width before the space, so a line broken here does not count it.
            widthAtSpace = width;
        }
        // Requiring i > begin leaves at least one character on each wrapped line, so a box
        // narrower than a glyph still makes progress. A space never causes a break and may hang
        // past the edge. With 10-pixel characters and a width of 100, "hello world" overflows at
        // the "d": the first line is [0, 5) with width 50 and the next begins at 6.
        if (style.wrap && width + a > wrapWidth && cp != ' ' && i > begin) {
            if (lastSpace != SIZE_MAX && lastSpace >= begin) {
                lines.push_back({begin, lastSpace, widthAtSpace});
                begin = lastSpace + 1;
            } else {
                lines.push_back({begin, i, width});
                begin = i;
            }
            lastSpace = SIZE_MAX;
            // The width of what moved to the new line.
            width = 0;
            previous = 0;
            // Measured again rather than subtracted, because the first character of the new line
            // no longer kerns with the one before it.
            for (size_t k = begin; k <= i; ++k) width += advanceOf(codepoints[k] == '\t' ? ' ' : codepoints[k]);
            continue;
        }
        width += a;
    }
    // The last line is added even when empty, so empty text counts as one line and a final newline
    // adds another.
    lines.push_back({begin, codepoints.size(), width});
    naturalWidest = std::max(naturalWidest, natural);
    // Trailing spaces take no room at the end of a line.
    for (Line& l : lines) {
        while (l.end > l.begin && (codepoints[l.end - 1] == ' ' || codepoints[l.end - 1] == '\t')) {
            // Tabs were measured as spaces, so one space advance is right for both. The preferred
            // width was taken earlier and still includes trailing spaces.
            l.width -= GlyphFor(*face, pixelSize, ' ').advance;
            --l.end;
        }
    }

    // The last line counts its full height instead of a step: three lines with step 50 and height
    // 48 make 148.
    const float totalPixels = lineStep * static_cast<float>(lines.size() - 1) + face->height;
    out.lines = static_cast<int>(lines.size());
    out.preferredWidth = naturalWidest * toUnits;
    out.preferredHeight = totalPixels * toUnits;

    // Pass 2: place the glyphs. y in pixels down from the box's top.
    const float boxHeight = box.y * unitsToPixels;
    float top = 0;
    // Text taller than the box gives a negative top here, so it sticks out equally above and
    // below.
    if (style.verticalAlign == TextVerticalAlign::Middle) top = (boxHeight - totalPixels) * 0.5f;
    if (style.verticalAlign == TextVerticalAlign::Bottom) top = boxHeight - totalPixels;
    for (size_t n = 0; n < lines.size(); ++n) {
        const Line& l = lines[n];
        const float lineTop = top + lineStep * static_cast<float>(n);
        // The half pixel absorbs rounding. In a box of 100 with step 50 and height 48, the second
        // line ends at 98 and fits, while the third would end at 148 and stops the loop. The line
        // count and preferred height still cover the lines left out.
        if (style.overflow == TextOverflow::Truncate && lineTop + face->height > boxHeight + 0.5f) {
            out.truncated = true;
            break;
        }
        float x = style.align == TextAlign::Left     ? 0
                  : style.align == TextAlign::Center ? (wrapWidth - l.width) * 0.5f
                                                     : wrapWidth - l.width;
        // Starting on a whole pixel, with whole advances and kerning, keeps the glyph images from
        // being blurred sideways at fractional positions within the box.
        x = std::round(x);
        previous = 0;
        for (size_t i = l.begin; i < l.end; ++i) {
            uint32_t cp = codepoints[i];
            if (cp < 0x20 && cp != '\t') continue;
            if (cp == '\t') cp = ' ';
            const float kern =
                previous ? static_cast<float>(TTF_GetFontKerningSizeGlyphs32(face->font, previous, cp)) : 0;
            previous = cp;
            x += kern;
            const Glyph& g = GlyphFor(*face, pixelSize, cp);
            if (g.drawn) {
                const float left = x + g.offset.x, up = lineTop + g.offset.y;
                GlyphQuad q;
                // Flips from y down to y up: in a box 100 high, a glyph 20 high placed 10 below
                // the top spans 70 to 90.
                q.min = glm::vec2(left, boxHeight - up - g.size.y) * toUnits;
                q.max = glm::vec2(left + g.size.x, boxHeight - up) * toUnits;
                q.uvMin = g.region.uvMin;
                q.uvMax = g.region.uvMax;
                out.quads.push_back(q);
                // Added for each quad, so pages[i] belongs to quads[i] even when the glyphs are
                // spread over several pages.
                out.pages.push_back(g.region.page);
                if (!out.page) out.page = g.region.page;
            }
            x += g.advance;
        }
    }
}
