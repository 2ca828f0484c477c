#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/scene/scene.h"
#include "platform/ui/events.h"

class Graphic;
class RectTransform;

// A control's look by state: its target graphic's tint while normal, pressed, or not interactable
// (itself, or through a UI group above).
struct ControlTints {
    glm::vec4 normal{1, 1, 1, 1};
    glm::vec4 pressed{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 disabled{0.6f, 0.6f, 0.6f, 0.5f};
};

// Clicks on release inside the pressed button. Hooks: `onPress` when the press lands (a press
// animation), `pressAnimation` names an animator state to play then, and `clickSound` runs for
// every click of every button (the sound manager sets it).
class Button : public Component, public PointerDownHandler, public ClickHandler {
public:
    bool interactable = true;
    ControlTints tints;
    Graphic* target = nullptr;  // none: the first graphic of the same element
    std::string pressAnimation;
    std::function<void()> onPress;
    static inline std::function<void()> clickSound;

    void AddListener(std::function<void()> listener) { onClick.push_back(std::move(listener)); }
    void RemoveAllListeners() { onClick.clear(); }
    // What a click does, without the pointer.
    void Click();
    bool IsInteractable() const;

    void Awake() override;
    void Update() override;
    void OnPointerDown(PointerEvent& e) override;
    void OnPointerClick(PointerEvent& e) override;

private:
    std::vector<std::function<void()>> onClick;
};

// A switch: a click flips `isOn`; `checkmark` is shown only while on.
class Toggle : public Component, public PointerDownHandler, public ClickHandler {
public:
    bool interactable = true;
    bool isOn = false;
    SceneObject* checkmark = nullptr;
    ControlTints tints;
    Graphic* target = nullptr;
    std::function<void(bool)> onValueChanged;

    void SetIsOn(bool on, bool notify = true);
    void Awake() override;
    void Update() override;
    void OnPointerDown(PointerEvent&) override {}
    void OnPointerClick(PointerEvent& e) override;
};

// A horizontal slider: pressing or dragging sets the value from the pointer's place along the
// element; the fill grows to it and the handle stands at it (both anchored in the element).
class Slider : public Component, public PointerDownHandler, public DragHandler {
public:
    bool interactable = true;
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    std::function<void(float)> onValueChanged;

    float value() const { return current; }
    float normalizedValue() const;
    void SetValue(float v, bool notify = true);

    void Awake() override;
    void Update() override;
    void OnPointerDown(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;

private:
    void FromPointer(glm::vec2 pixel);
    float current = 0;
};
