/*
 * Turns pointer events into button clicks, toggle flips and slider values. Awake makes each
 * control's object accept touches, the pointer handlers act only while the control is usable, and
 * Update brings the visuals in line with the state every frame, so a changed flag or value needs
 * no redraw call.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace {

Graphic* FirstGraphic(SceneObject* o) { return o->GetComponent<Graphic>(); }

void TouchTarget(SceneObject* o) {
    RectTransform* rt = RectTransform::Of(o);
    if (!rt) rt = o->AddComponent<RectTransform>();
    rt->acceptsTouches = true;
}

// An object without a RectTransform has no layout to block it, so only the two flags count.
bool Usable(const Component& c, bool interactable) {
    const RectTransform* rt = RectTransform::Of(c.gameObject);
    return interactable && c.enabled && (!rt || rt->layout().interactive);
}

void ShowState(Graphic* g, const ControlTints& t, bool usable, bool pressed) {
    if (g) g->stateTint = !usable ? t.disabled : pressed ? t.pressed : t.normal;
}

}  // namespace

void Button::Awake() { TouchTarget(gameObject); }

bool Button::IsInteractable() const { return Usable(*this, interactable); }

void Button::Update() {
    // Looked up again each frame until one is found, so the graphic may be added after the button.
    if (!target) target = FirstGraphic(gameObject);
    ShowState(target, tints, IsInteractable(), UiEvents::IsPressed(gameObject));
}

void Button::OnPointerDown(PointerEvent&) {
    if (!IsInteractable()) return;
    if (onPress) onPress();
    if (!pressAnimation.empty()) {
        if (auto* animator = gameObject->GetComponent<Animator>()) animator->Play(pressAnimation);
    }
}

void Button::OnPointerClick(PointerEvent&) {
    if (IsInteractable()) Click();
}

// Does not check IsInteractable; OnPointerClick does that, so a direct call clicks a disabled
// button too.
void Button::Click() {
    if (clickSound) clickSound();
    // A listener may add or remove listeners (or destroy the button): run a copy.
    const std::vector<std::function<void()>> listeners = onClick;
    for (const auto& listener : listeners) listener();
}

void Toggle::Awake() { TouchTarget(gameObject); }

void Toggle::SetIsOn(bool on, bool notify) {
    // An unchanged value stops here, so a listener that sets the same value again does not loop.
    // The new state is stored before the listener runs.
    if (on == isOn) return;
    isOn = on;
    if (checkmark) checkmark->activeSelf = isOn;
    if (notify && onValueChanged) onValueChanged(isOn);
}

void Toggle::Update() {
    if (!target) target = FirstGraphic(gameObject);
    if (checkmark) checkmark->activeSelf = isOn;
    ShowState(target, tints, Usable(*this, interactable), UiEvents::IsPressed(gameObject));
}

void Toggle::OnPointerClick(PointerEvent&) {
    if (!Usable(*this, interactable)) return;
    if (Button::clickSound) Button::clickSound();
    SetIsOn(!isOn);
}

void Slider::Awake() { TouchTarget(gameObject); }

float Slider::normalizedValue() const {
    return maxValue > minValue ? (current - minValue) / (maxValue - minValue) : 0.0f;
}

void Slider::SetValue(float v, bool notify) {
    // std::clamp needs its bounds in order, hence the min and max for a reversed range. Rounding
    // comes before the comparison, so dragging within one whole step notifies once.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    if (v == current) return;
    current = v;
    if (notify && onValueChanged) onValueChanged(current);
}

void Slider::Update() {
    const float t = normalizedValue();
    if (fill) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = t;
    }
    if (handle) handle->anchorMin.x = handle->anchorMax.x = t;
}

void Slider::FromPointer(glm::vec2 pixel) {
    if (!Usable(*this, interactable)) return;
    const RectTransform* rt = RectTransform::Of(gameObject);
    glm::vec2 local;
    // A rect without width would mean dividing by zero below.
    if (!rt || !rt->ScreenToLocal(pixel, local) || rt->rect().size.x <= 0) return;
    // With a rect from -100, 200 wide, a pointer at 50 gives t = 0.75, which is 7.5 in a range of
    // 0 to 10, or 8 with wholeNumbers. Past either end the value stays at the limit.
    const float t = std::clamp((local.x - rt->rect().min.x) / rt->rect().size.x, 0.0f, 1.0f);
    SetValue(minValue + t * (maxValue - minValue));
}

void Slider::OnPointerDown(PointerEvent& e) { FromPointer(e.position); }
void Slider::OnDrag(PointerEvent& e) { FromPointer(e.position); }
