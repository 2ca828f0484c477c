#pragma once

#include <algorithm>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

// A rectangle as its lower-left corner and its size (UI units or pixels, y up).
struct UiRect {
    glm::vec2 min{0, 0};
    glm::vec2 size{0, 0};

    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// An axis-aligned box in screen pixels (origin bottom left), for culling and clipping. Empty when
// max <= min on either axis.
struct PixelBox {
    glm::vec2 min{0, 0};
    glm::vec2 max{0, 0};

    bool Empty() const { return max.x <= min.x || max.y <= min.y; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
    bool Overlaps(const PixelBox& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
    PixelBox Intersect(const PixelBox& o) const {
        PixelBox r{glm::max(min, o.min), glm::min(max, o.max)};
        if (r.Empty()) r.max = r.min;
        return r;
    }
    static PixelBox Everything() { return {{-1e9f, -1e9f}, {1e9f, 1e9f}}; }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// Where an element stands in its parent: its own rectangle, relative to its pivot, and the pivot's
// place in the parent's local units (whose origin is the parent's pivot).
struct RectPlacement {
    UiRect rect;
    glm::vec2 pivotInParent{0, 0};
};

// The one layout rule. Anchors are fractions of the parent's rectangle (min and max apart make the
// element stretch with it), the size is the anchors' span plus `sizeDelta`, and the pivot sits
// `anchoredPosition` away from the point between the anchors that the pivot names.
inline RectPlacement PlaceRect(const UiRect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                               glm::vec2 anchoredPosition, glm::vec2 sizeDelta) {
    const glm::vec2 lo = parent.min + anchorMin * parent.size;
    const glm::vec2 hi = parent.min + anchorMax * parent.size;
    const glm::vec2 size = hi - lo + sizeDelta;
    RectPlacement p;
    p.rect.size = size;
    p.rect.min = -pivot * size;
    p.pivotInParent = lo + (hi - lo) * pivot + anchoredPosition;
    return p;
}

// The 2-D affine transforms of the layer: glm::mat3 acting on (x, y, 1).
inline glm::vec2 Apply(const glm::mat3& m, glm::vec2 p) {
    const glm::vec3 r = m * glm::vec3(p, 1.0f);
    return {r.x, r.y};
}

// Screen box around the four corners of `rect` taken through `m`.
inline PixelBox BoxOf(const glm::mat3& m, const UiRect& rect) {
    const glm::vec2 c[4] = {Apply(m, rect.min), Apply(m, {rect.max().x, rect.min.y}), Apply(m, rect.max()),
                            Apply(m, {rect.min.x, rect.max().y})};
    PixelBox b{c[0], c[0]};
    for (const glm::vec2& p : c) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}
