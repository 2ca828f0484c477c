#pragma once

#include <functional>

#include <glm/vec2.hpp>

#include "platform/scene/scene.h"

class RectTransform;

// What a handler hears about the primary pointer (positions in screen pixels, origin bottom left).
struct PointerEvent {
    glm::vec2 position{0, 0};
    glm::vec2 pressPosition{0, 0};
    glm::vec2 delta{0, 0};             // since the last event of this gesture
    RectTransform* pressed = nullptr;  // the element the press hit
    // From OnBeginDrag: this handler does not want the drag; the next one above gets it.
    void PassDrag() { passed = true; }
    bool passed = false;
};

// Interfaces a component implements to hear the pointer. The routing looks for them on the
// element the press hit and then on its ancestors, skipping elements that are not interactive.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEvent& e) = 0;
    virtual void OnPointerUp(PointerEvent&) {}
};
class ClickHandler {
public:
    virtual ~ClickHandler() = default;
    // Press and release both inside the element, and no drag taken by anyone in between.
    virtual void OnPointerClick(PointerEvent& e) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    // After the pointer moved past the drag threshold; PassDrag() hands it further up.
    virtual void OnBeginDrag(PointerEvent&) {}
    virtual void OnDrag(PointerEvent& e) = 0;
    virtual void OnEndDrag(PointerEvent&) {}
};
class WheelHandler {
public:
    virtual ~WheelHandler() = default;
    virtual void OnWheel(glm::vec2 steps) = 0;
};

// Pointer hooks without a subclass, for screen code and layouts: each left empty is not handled
// (an empty drag hook passes drags on, so a cell inside a list still scrolls it).
class PointerHooks : public Component, public PointerDownHandler, public ClickHandler, public DragHandler {
public:
    std::function<void(PointerEvent&)> onDown, onUp, onClick, onBeginDrag, onDrag, onEndDrag;

    void OnPointerDown(PointerEvent& e) override {
        if (onDown) onDown(e);
    }
    void OnPointerUp(PointerEvent& e) override {
        if (onUp) onUp(e);
    }
    void OnPointerClick(PointerEvent& e) override {
        if (onClick) onClick(e);
    }
    void OnBeginDrag(PointerEvent& e) override {
        if (!onDrag && !onBeginDrag) return e.PassDrag();
        if (onBeginDrag) onBeginDrag(e);
    }
    void OnDrag(PointerEvent& e) override {
        if (onDrag) onDrag(e);
    }
    void OnEndDrag(PointerEvent& e) override {
        if (onEndDrag) onEndDrag(e);
    }
};
