/*
 * Turns an image element into triangles in the UI draw list. Populate picks a texture and its
 * coordinates, sets the draw state, then emits geometry in the element's own space, which the
 * toScreen matrix carries to pixels. The state has to be set ahead of the triangles that use it.
 * Sprites count rows from the top while elements count y upwards, so v falls as y rises
 * throughout.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "platform/ui/atlas.h"

namespace {

// Texture coordinates of the element's lower-left and upper-right corners.
struct UvBox {
    // The lower-left corner normally has the larger v. At maps (0, 0) to lowerLeft and (1, 1) to
    // upperRight, so cutting a part of the rectangle cuts the same part of the sprite.
    glm::vec2 lowerLeft, upperRight;
    glm::vec2 At(glm::vec2 t) const { return lowerLeft + (upperRight - lowerLeft) * t; }
};

void Quad(UiDrawList& list, const glm::mat3& m, glm::vec2 lo, glm::vec2 hi, glm::vec2 uvLo, glm::vec2 uvHi,
          uint32_t color) {
    const glm::vec2 p[4] = {Apply(m, lo), Apply(m, {hi.x, lo.y}), Apply(m, hi), Apply(m, {lo.x, hi.y})};
    const glm::vec2 uv[4] = {uvLo, {uvHi.x, uvLo.y}, uvHi, {uvLo.x, uvHi.y}};
    list.Quad(p, uv, color);
}

// The point where a ray from the centre at `angle` (radians) leaves the box of half size `half`.
glm::vec2 OnBoundary(glm::vec2 half, float angle) {
    // The nearer side wins: with half size (100, 50), angle 0 gives tx = 100 and a huge ty, so the
    // point is (100, 0). The 1e30 stands in for a division by nearly zero when the ray runs
    // parallel to a side.
    const float c = std::cos(angle), s = std::sin(angle);
    const float tx = std::abs(c) > 1e-6f ? half.x / std::abs(c) : 1e30f;
    const float ty = std::abs(s) > 1e-6f ? half.y / std::abs(s) : 1e30f;
    const float t = std::min(tx, ty);
    return {c * t, s * t};
}

// Draws a fan of triangles around the centre. For a square with amount 0.25, start 90 and
// clockwise, the sweep is 90 degrees and only the corner at 45 lies inside it, 45 degrees along,
// so the cuts are 0, 45, 90 and two triangles come out.
void Radial(UiDrawList& list, const glm::mat3& m, const UiRect& r, const UvBox& uv, float amount, float startDeg,
            bool clockwise, uint32_t color) {
    if (amount <= 0) return;
    const float sweep = std::min(amount, 1.0f) * glm::two_pi<float>() * (clockwise ? -1.0f : 1.0f);
    const float start = glm::radians(startDeg);
    const glm::vec2 half = r.size * 0.5f, centre = r.center();
    // Cut at the corners, so that every triangle has its outer edge on one side of the box.
    float cuts[8];
    int n = 0;
    cuts[n++] = 0;
    const float cornerAngles[4] = {std::atan2(half.y, half.x), std::atan2(half.y, -half.x),
                                   std::atan2(-half.y, -half.x), std::atan2(-half.y, half.x)};
    for (float corner : cornerAngles) {
        // Distance from the start in the direction of travel, wrapped into one turn. Corners that
        // nearly touch either end are dropped, as they would give slivers.
        float along = (corner - start) * (clockwise ? -1.0f : 1.0f);
        along = std::fmod(along, glm::two_pi<float>());
        if (along < 0) along += glm::two_pi<float>();
        if (along > 1e-5f && along < std::abs(sweep) - 1e-5f) cuts[n++] = along;
    }
    // Insertion sort of the corners only; cuts[0] stays 0, and the end of the sweep is appended
    // afterwards as the largest.
    for (int i = 2; i < n; ++i) {
        for (int k = i; k > 1 && cuts[k] < cuts[k - 1]; --k) std::swap(cuts[k], cuts[k - 1]);
    }
    cuts[n++] = std::abs(sweep);
    const auto uvOf = [&](glm::vec2 local) { return uv.At((local - r.min) / glm::max(r.size, glm::vec2(1e-6f))); };
    for (int i = 0; i + 1 < n; ++i) {
        const float a = start + cuts[i] * (clockwise ? -1.0f : 1.0f);
        const float b = start + cuts[i + 1] * (clockwise ? -1.0f : 1.0f);
        const glm::vec2 local[3] = {centre, centre + OnBoundary(half, a), centre + OnBoundary(half, b)};
        const glm::vec2 p[3] = {Apply(m, local[0]), Apply(m, local[1]), Apply(m, local[2])};
        const glm::vec2 t[3] = {uvOf(local[0]), uvOf(local[1]), uvOf(local[2])};
        list.Triangle(p, t, color);
    }
}

}  // namespace

void Image::Populate(UiDrawList& list, const RectTransform& rt) {
    UiAtlas& atlas = UiAtlas::Instance();
    const Texture* texture = nullptr;
    UvBox uv;
    glm::vec2 spritePixels{1, 1};
    float pixelsPerUnit = 1;
    const bool hasSprite = sprite && sprite->texture && sprite->texture->width > 0 && sprite->texture->height > 0;
    if (hasSprite) {
        texture = sprite->texture.get();
        const glm::vec2 size(texture->width, texture->height);
        const Rect& s = sprite->rect;
        uv.lowerLeft = glm::vec2(s.x, s.y + s.height) / size;
        uv.upperRight = glm::vec2(s.x + s.width, s.y) / size;
        spritePixels = {s.width, s.height};
        pixelsPerUnit = sprite->pixelsPerUnit;
    } else {
        texture = atlas.White().page;
        // Both corners share one point, so every vertex samples the same white spot and the colour
        // alone shows.
        uv.lowerLeft = uv.upperRight = atlas.WhiteUv();
    }
    list.SetState(texture, !atlas.IsPage(texture), rt.layout().clip);
    const glm::mat3& m = rt.layout().toScreen;
    const uint32_t c = FinalColor(rt);
    UiRect r = rt.rect();
    // Works on a copy of the rectangle. A square sprite in 200 x 100 becomes 100 x 100, moved 50
    // to the right to stay centred.
    if (preserveAspect && spritePixels.x > 0 && spritePixels.y > 0 && r.size.x > 0 && r.size.y > 0) {
        const float aspect = spritePixels.x / spritePixels.y;
        const glm::vec2 fitted = r.size.x / r.size.y > aspect ? glm::vec2(r.size.y * aspect, r.size.y)
                                                              : glm::vec2(r.size.x, r.size.x / aspect);
        r.min += (r.size - fitted) * 0.5f;
        r.size = fitted;
    }
    if (type == Type::Sliced && hasSprite) {
        // Borders shrink together when the rectangle is smaller than both of them.
        glm::vec4 b = border;
        // With borders of 30 and 30 in a width of 40, fitX is 2/3 and each border becomes 20,
        // leaving no middle column.
        const float fitX = b.x + b.z > r.size.x && b.x + b.z > 0 ? r.size.x / (b.x + b.z) : 1.0f;
        const float fitY = b.y + b.w > r.size.y && b.y + b.w > 0 ? r.size.y / (b.y + b.w) : 1.0f;
        const glm::vec2 texSize(texture->width, texture->height);
        // Taken from the unshrunk border, so a squeezed corner still shows its whole artwork.
        const glm::vec4 uvBorder = border * pixelsPerUnit / glm::vec4(texSize.x, texSize.y, texSize.x, texSize.y);
        b *= glm::vec4(fitX, fitY, fitX, fitY);
        const float xs[4] = {r.min.x, r.min.x + b.x, r.max().x - b.z, r.max().x};
        const float ys[4] = {r.min.y, r.min.y + b.y, r.max().y - b.w, r.max().y};
        const float us[4] = {uv.lowerLeft.x, uv.lowerLeft.x + uvBorder.x, uv.upperRight.x - uvBorder.z,
                             uv.upperRight.x};
        const float vs[4] = {uv.lowerLeft.y, uv.lowerLeft.y - uvBorder.y, uv.upperRight.y + uvBorder.w,
                             uv.upperRight.y};
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                // Skips cells with no area, such as those of a zero border or a middle that the
                // borders have used up.
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                Quad(list, m, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c);
            }
        }
        return;
    }
    if (type == Type::Filled) {
        const float t = std::clamp(fillAmount, 0.0f, 1.0f);
        if (fillMethod == FillMethod::Radial) {
            Radial(list, m, r, uv, t, fillStartDegrees, fillClockwise, c);
            return;
        }
        if (t <= 0) return;
        // A horizontal fill of 0.25 keeps the left quarter of both rectangle and sprite, so the
        // picture is cut off and not squeezed.
        const glm::vec2 keep = fillMethod == FillMethod::Horizontal ? glm::vec2(t, 1) : glm::vec2(1, t);
        Quad(list, m, r.min, r.min + r.size * keep, uv.lowerLeft, uv.At(keep), c);
        return;
    }
    Quad(list, m, r.min, r.max(), uv.lowerLeft, uv.upperRight, c);
}

void RawImage::Populate(UiDrawList& list, const RectTransform& rt) {
    if (!texture || texture->width <= 0 || texture->height <= 0) return;
    list.SetState(texture.get(), !UiAtlas::Instance().IsPage(texture.get()), rt.layout().clip);
    const UiRect& r = rt.rect();
    // uvRect counts from the top, so its max y belongs to the lower edge.
    Quad(list, rt.layout().toScreen, r.min, r.max(), {uvRect.min.x, uvRect.max().y}, {uvRect.max().x, uvRect.min.y},
         FinalColor(rt));
}
