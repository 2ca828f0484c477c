#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include "platform/scene/scene.h"
#include "platform/ui/rect_layout.h"

class Canvas;
class Graphic;
class RectMask;
class UiGroup;

// The rectangle of a UI element, placed in its parent's rectangle by anchors, pivot, anchored
// position and size delta (see PlaceRect). The anchored position, scale and rotation are the
// object's own local position (x, y), scale and rotation, so the animators move UI as they move
// anything else. The layout pass fills in the results below; it recomputes an element only when
// its inputs or its parent's rectangle changed.
class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{100, 100};
    // A target of touches: the topmost such element under the pointer takes the press.
    bool acceptsTouches = false;

    glm::vec2 anchoredPosition() const { return {gameObject->localPosition.x, gameObject->localPosition.y}; }
    void SetAnchoredPosition(glm::vec2 p) {
        gameObject->localPosition.x = p.x;
        gameObject->localPosition.y = p.y;
    }
    // Anchors at the parent's corners, no margins.
    void StretchToParent() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {0, 0};
        SetAnchoredPosition({0, 0});
    }

    // What the last layout pass found.
    struct Layout {
        UiRect rect;                             // local units, relative to the pivot
        glm::mat3 toScreen{1.0f};                // local units -> screen pixels (origin bottom left)
        PixelBox screenBox;                      // the rectangle's box on screen
        PixelBox clip = PixelBox::Everything();  // the masks above (and on) this element, intersected
        float opacity = 1;                       // own opacity times every ancestor's
        bool blocksTouches = true;               // every UI group above lets touches stop here
        bool interactive = true;                 // every UI group above lets controls react
        bool visible = false;                    // active and reached by the last pass
        float unitsToPixels = 1;                 // the canvas scale
        Canvas* canvas = nullptr;
    };
    const Layout& layout() const { return laid; }
    const UiRect& rect() const { return laid.rect; }

    // A screen point in this element's local units (relative to its pivot); false when the
    // element is collapsed to nothing (a zero scale) and has no inverse.
    bool ScreenToLocal(glm::vec2 pixel, glm::vec2& local) const;
    // Inside the rectangle and inside the clip of the masks above.
    bool HitsScreenPoint(glm::vec2 pixel) const;
    // The part of the element that shows on screen (its box cut by its masks).
    PixelBox VisibleBox() const { return laid.screenBox.Intersect(laid.clip); }
    // Names from the canvas root down to this element, joined by '/'.
    std::string NamePath() const;
    RectTransform* ParentRect() const;
    static RectTransform* Of(const SceneObject* object);

    // Parts of the same object the passes use, found again when the object's components change.
    UiGroup* group() const { return parts.group; }
    RectMask* mask() const { return parts.mask; }
    const std::vector<Graphic*>& graphics() const { return parts.graphics; }

    // Told when an element goes, so that the draw order and the gesture in progress drop it. The
    // first canvas registers the input routing's; nothing can point at an element before that.
    static inline void (*forgotten)(const RectTransform*) = nullptr;

    void OnDestroy() override;
    ~RectTransform() override;

private:
    friend class UiSystem;
    struct Inputs {
        glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, position, scale;
        glm::quat rotation;
        bool operator==(const Inputs&) const = default;
    };
    Inputs CurrentInputs() const;
    void FindParts();

    Layout laid;
    Inputs seen{};
    bool everLaidOut = false;
    unsigned long long revision = 0;
    unsigned long long parentRevisionSeen = ~0ull;
    struct {
        UiGroup* group = nullptr;
        RectMask* mask = nullptr;
        std::vector<Graphic*> graphics;
        size_t componentCount = ~size_t{0};
    } parts;
    std::vector<SceneObject*> childrenSeen;
    std::vector<RectTransform*> childRects;
};
