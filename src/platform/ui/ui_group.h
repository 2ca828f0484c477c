#pragma once

#include "platform/scene/scene.h"

// Opacity and touch flags for a subtree. The opacity is the object's own (so an animator's
// opacity tween fades a group); nested groups multiply it. Touches stop on an element only when
// every group above it blocks touches, and its controls react only when every group above is
// interactive: "shown" is opacity 1 with both set, "hidden" is opacity 0 with both clear.
class UiGroup : public Component {
public:
    bool blocksTouches = true;
    bool interactive = true;

    float alpha() const { return gameObject->opacity; }
    void SetAlpha(float a) { gameObject->opacity = a; }
    void Show() { Set(1, true); }
    void Hide() { Set(0, false); }
    void Set(float a, bool flags) {
        SetAlpha(a);
        blocksTouches = interactive = flags;
    }
};

// Cuts this element and everything under it to its rectangle (on screen: its box). Masks inside
// masks intersect.
class RectMask : public Component {};
