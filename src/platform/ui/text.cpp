/*
 * Lays a string out as glyph quads and draws them, cut to what can show on screen. The size
 * queries, InkBox and Populate all call Refresh first, which compares the current inputs with the
 * key of the last layout and refills the cache on a difference. The cached quads are in UI units
 * from the rectangle's min corner, so moving or turning the element needs no new layout.
 */
#include "platform/ui/text.h"

#include <cmath>
#include <glm/common.hpp>
#include <glm/matrix.hpp>

#include "platform/core/screen.h"
#include "platform/ui/atlas.h"
#include "platform/ui/canvas.h"

void Text::Refresh() {
    const RectTransform* rt = RectTransform::Of(gameObject);
    const bool laid = rt && rt->layout().canvas;
    const glm::vec2 box = laid ? rt->rect().size : rt ? rt->sizeDelta : glm::vec2(0);
    // Before the first layout the scale is the phone canvas's.
    const float scale = laid ? rt->layout().unitsToPixels : Screen::width / Canvas::PHONE_WIDTH;
    // The cached quads hold atlas pages and UVs, so a new atlas generation makes them stale even
    // when the text is unchanged.
    const unsigned atlas = UiAtlas::Instance().generation();
    TextStyle shown = style;
    // The factor goes into a copy that is also the key: a style of 20 at a sizeScale of 1.5 is
    // laid out at 30, and changing sizeScale alone causes a new layout.
    shown.size *= sizeScale;
    if (laidOut.box == box && laidOut.scale == scale && laidOut.atlas == atlas && laidOut.style == shown &&
        laidOut.text == text)
        return;
    laidOut.text = text;
    laidOut.style = shown;
    laidOut.box = box;
    laidOut.scale = scale;
    laidOut.atlas = atlas;
    FontLibrary::Instance().Layout(text, shown, box, scale, cache);
}

float Text::PreferredWidth() {
    Refresh();
    return cache.preferredWidth;
}
float Text::PreferredHeight() {
    Refresh();
    return cache.preferredHeight;
}
int Text::LineCount() {
    Refresh();
    return cache.lines;
}
bool Text::Truncated() {
    Refresh();
    return cache.truncated;
}

PixelBox Text::InkBox(const RectTransform& rt) {
    Refresh();
    // Starts inside out, so the first glyph sets both corners; with no glyphs it would stay
    // inverted, hence the empty box returned at the end.
    PixelBox ink{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    const glm::vec2 origin = rt.rect().min;
    for (const GlyphQuad& q : cache.quads) {
        const PixelBox b = BoxOf(rt.layout().toScreen, UiRect{origin + q.min, q.max - q.min});
        ink.min = glm::min(ink.min, b.min);
        ink.max = glm::max(ink.max, b.max);
    }
    return cache.quads.empty() ? PixelBox{} : ink;
}

void Text::Populate(UiDrawList& list, const RectTransform& rt) {
    Refresh();
    if (cache.quads.empty()) return;
    const glm::mat3& m = rt.layout().toScreen;
    const glm::vec2 origin = rt.rect().min;
    const uint32_t c = FinalColor(rt);
    const PixelBox& clip = rt.layout().clip;
    // Only glyphs that can show are drawn: a long text runs far past its mask and the screen, and
    // every glyph drawn costs every frame. The test is done in the text's own units.
    const PixelBox screen{{0, 0}, {static_cast<float>(Screen::width), static_cast<float>(Screen::height)}};
    const PixelBox visible = clip.Intersect(screen);
    // An element scaled to zero has no inverse matrix, and covers no area to draw.
    if (visible.Empty() || std::abs(glm::determinant(m)) < 1e-12f) return;
    // For turned text this is the box around the visible area, so some hidden glyphs may pass the
    // test; the clip still cuts them.
    const PixelBox shown = BoxOf(glm::inverse(m), UiRect{visible.min, visible.max - visible.min});
    const glm::vec2 low = shown.min - origin, high = shown.max - origin;
    for (size_t i = 0; i < cache.quads.size(); ++i) {
        const GlyphQuad& q = cache.quads[i];
        if (q.max.x < low.x || q.min.x > high.x || q.max.y < low.y || q.min.y > high.y) continue;
        list.SetState(cache.pages[i], false, clip);
        const glm::vec2 lo = origin + q.min, hi = origin + q.max;
        const glm::vec2 p[4] = {Apply(m, lo), Apply(m, {hi.x, lo.y}), Apply(m, hi), Apply(m, {lo.x, hi.y})};
        // The corners run from the low y up while v runs the other way, so the low corners take
        // uvMax.y.
        const glm::vec2 uv[4] = {{q.uvMin.x, q.uvMax.y}, q.uvMax, {q.uvMax.x, q.uvMin.y}, q.uvMin};
        list.Quad(p, uv, c);
    }
}
