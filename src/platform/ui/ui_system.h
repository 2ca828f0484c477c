#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "platform/ui/draw_list.h"
#include "platform/ui/rect_transform.h"

class Canvas;

// The passes over every canvas: layout (rectangles, inherited opacity and touch flags, clips, draw
// order), hit testing on that order, and building the draw list.
class UiSystem {
public:
    static UiSystem& Instance();

    // Rectangles of what changed, flags and order of everything active.
    void Layout();
    // Active elements in draw order, as the last Layout found them.
    const std::vector<RectTransform*>& DrawOrder() const { return order; }
    // The topmost element under a screen point that takes touches, or none.
    RectTransform* HitTest(glm::vec2 pixel) const;
    // Lays out, then fills `list` (cleared first) with everything visible.
    void BuildDrawList(UiDrawList& list);

    // Rectangles recomputed since start (what tests of "only what changed" count).
    unsigned long long rectsComputed = 0;

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    void Forget(const RectTransform* rt);
    const std::vector<Canvas*>& Canvases() const { return canvases; }

private:
    void LayoutCanvas(Canvas& canvas);
    void Walk(RectTransform& rt, const RectTransform& parent);
    static void SyncChildren(RectTransform& rt);
    std::vector<Canvas*> canvases;
    std::vector<RectTransform*> order;
    unsigned long long canvasesMade = 0;
};
