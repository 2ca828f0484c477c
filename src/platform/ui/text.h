#pragma once

#include <string>

#include "platform/ui/font.h"
#include "platform/ui/graphic.h"

// UTF-8 text in the element's rectangle. It lays itself out again only when the string, the
// style, the rectangle's size or the canvas scale changed; in between it draws from the cache.
class Text : public Graphic {
public:
    std::string text;
    TextStyle style;
    // Every text's size is drawn this many times its style's (a player's larger-text setting).
    static inline float sizeScale = 1.0f;

    // The widest line unwrapped, and the height of every line at the rectangle's width (UI units).
    float PreferredWidth();
    float PreferredHeight();
    int LineCount();
    bool Truncated();
    // Where its glyphs land on screen (pixels, before any clip); empty with no glyphs.
    PixelBox InkBox(const RectTransform& rt);

    void Populate(UiDrawList& list, const RectTransform& rt) override;
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Text>(*this); }

private:
    void Refresh();
    struct Key {
        std::string text;
        TextStyle style;
        glm::vec2 box{-1, -1};
        float scale = 0;
        unsigned atlas = ~0u;
        bool operator==(const Key&) const = default;
    };
    Key laidOut;
    TextLayout cache;
};
