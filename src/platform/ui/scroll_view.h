#pragma once

#include <functional>

#include <glm/vec2.hpp>

#include "platform/scene/scene.h"
#include "platform/ui/pointer_handlers.h"

class RectTransform;

// Content larger than its viewport, moved by drags, the wheel and inertia. The viewport is the
// content's parent (this element or a child of it, usually with a rect mask); positions and
// velocity are the content's anchored position and its change in UI units per second. Elastic
// ends let the content go past an end while dragged and pull it back after; the wheel stops at
// the ends. Content smaller than the viewport rests at the start (left, top).
class ScrollView : public Component, public DragHandler, public WheelHandler {
public:
    enum class Movement { Unrestricted, Elastic, Clamped };

    RectTransform* content = nullptr;
    bool horizontal = true;
    bool vertical = true;
    Movement movement = Movement::Elastic;
    float elasticity = 0.1f;  // seconds to pull back from past an end
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the velocity left after a second
    float wheelStep = 80;             // units per wheel step
    // A view that moves along one axis hands drags that go mostly along the other to the next
    // handler above (a pager inside a list, a list inside a pager).
    bool passCrossDrags = true;
    // The normalised position (0..1; x from the left, y 1 at the top) whenever the content moved.
    std::function<void(glm::vec2)> onValueChanged;

    glm::vec2 velocity{0, 0};
    void StopMovement() {
        velocity = {0, 0};
        wheeling = false;
    }
    bool dragging() const { return isDragging; }
    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 p);
    // How far the content at its current place is past the ends (what would bring it back).
    glm::vec2 OutOfBounds() const;

    void Awake() override;
    void Update() override;
    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;
    void OnWheel(glm::vec2 steps) override;

private:
    struct Extents {
        glm::vec2 viewMin, viewMax, contentMin, contentMax;
    };
    bool ExtentsAt(glm::vec2 position, Extents& out) const;
    glm::vec2 OffsetAt(glm::vec2 position) const;
    void MoveContent(glm::vec2 position);
    void GlideToWheelTarget(float dt);
    static constexpr float WHEEL_GLIDE_SECONDS = 0.04f;
    glm::vec2 Axes() const { return {horizontal ? 1.0f : 0.0f, vertical ? 1.0f : 0.0f}; }

    bool isDragging = false;
    // The wheel glides the content to where its steps add up to rather than jumping there, so
    // that its movement shows in `velocity` as a drag's does: whoever follows the content by its
    // velocity (a list making cells ahead of the view) follows the wheel too.
    bool wheeling = false;
    glm::vec2 wheelTarget{0, 0};
    glm::vec2 pointerStart{0, 0}, contentStart{0, 0};
    glm::vec2 previous{0, 0};
    bool hasPrevious = false;
};
