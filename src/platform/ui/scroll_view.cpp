#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/runtime/engine.h"
#include "platform/ui/rect_transform.h"

void ScrollView::Awake() {
    RectTransform* rt = RectTransform::Of(gameObject);
    if (!rt) rt = gameObject->AddComponent<RectTransform>();
    rt->acceptsTouches = true;
}

bool ScrollView::ExtentsAt(glm::vec2 position, Extents& out) const {
    const RectTransform* view = content ? content->ParentRect() : nullptr;
    if (!view) return false;
    const UiRect& v = view->rect();
    const RectPlacement p =
        PlaceRect(v, content->anchorMin, content->anchorMax, content->pivot, position, content->sizeDelta);
    out.viewMin = v.min;
    out.viewMax = v.max();
    out.contentMin = p.pivotInParent + p.rect.min;
    out.contentMax = out.contentMin + p.rect.size;
    return true;
}

glm::vec2 ScrollView::OffsetAt(glm::vec2 position) const {
    Extents e;
    if (!ExtentsAt(position, e)) return {0, 0};
    glm::vec2 offset{0, 0};
    for (int i = 0; i < 2; ++i) {
        const float contentSize = e.contentMax[i] - e.contentMin[i], viewSize = e.viewMax[i] - e.viewMin[i];
        if (contentSize <= viewSize) {
            // Short content rests at the start: its left edge, or its top.
            offset[i] = i == 0 ? e.viewMin[i] - e.contentMin[i] : e.viewMax[i] - e.contentMax[i];
        } else if (e.contentMin[i] > e.viewMin[i]) {
            offset[i] = e.viewMin[i] - e.contentMin[i];
        } else if (e.contentMax[i] < e.viewMax[i]) {
            offset[i] = e.viewMax[i] - e.contentMax[i];
        }
    }
    return offset * Axes();
}

glm::vec2 ScrollView::OutOfBounds() const { return content ? OffsetAt(content->anchoredPosition()) : glm::vec2(0); }

glm::vec2 ScrollView::normalizedPosition() const {
    Extents e;
    if (!content || !ExtentsAt(content->anchoredPosition(), e)) return {0, 0};
    glm::vec2 n{0, 0};
    for (int i = 0; i < 2; ++i) {
        const float room = (e.contentMax[i] - e.contentMin[i]) - (e.viewMax[i] - e.viewMin[i]);
        n[i] = room > 0 ? (e.viewMin[i] - e.contentMin[i]) / room : 0.0f;
    }
    return n;
}

void ScrollView::SetNormalizedPosition(glm::vec2 n) {
    wheeling = false;
    Extents e;
    if (!content || !ExtentsAt(content->anchoredPosition(), e)) return;
    glm::vec2 p = content->anchoredPosition();
    for (int i = 0; i < 2; ++i) {
        const float room = (e.contentMax[i] - e.contentMin[i]) - (e.viewMax[i] - e.viewMin[i]);
        if (room > 0 && Axes()[i] > 0) p[i] += (e.viewMin[i] - e.contentMin[i]) - n[i] * room;
    }
    MoveContent(p);
}

void ScrollView::MoveContent(glm::vec2 position) {
    if (!content || position == content->anchoredPosition()) return;
    content->SetAnchoredPosition(position);
    if (onValueChanged) onValueChanged(normalizedPosition());
}

void ScrollView::OnBeginDrag(PointerEvent& e) {
    const glm::vec2 d = e.position - e.pressPosition;
    if (passCrossDrags && horizontal != vertical &&
        (horizontal ? std::abs(d.y) > std::abs(d.x) : std::abs(d.x) > std::abs(d.y))) {
        return e.PassDrag();
    }
    const RectTransform* view = content ? content->ParentRect() : nullptr;
    if (!view || !view->ScreenToLocal(e.position, pointerStart)) return e.PassDrag();
    contentStart = content->anchoredPosition();
    StopMovement();
    isDragging = true;
}

void ScrollView::OnDrag(PointerEvent& e) {
    const RectTransform* view = content ? content->ParentRect() : nullptr;
    glm::vec2 local;
    if (!isDragging || !view || !view->ScreenToLocal(e.position, local)) return;
    glm::vec2 p = contentStart + (local - pointerStart) * Axes();
    const glm::vec2 offset = OffsetAt(p);
    if (movement == Movement::Clamped) p += offset;
    if (movement == Movement::Elastic) {
        // Past an end the content follows less and less, never more than half the view.
        Extents x;
        ExtentsAt(p, x);
        for (int i = 0; i < 2; ++i) {
            if (offset[i] == 0) continue;
            const float reach = 0.5f * (x.viewMax[i] - x.viewMin[i]);
            const float past = -offset[i];
            p[i] += offset[i] + past * reach / (reach + std::abs(past));
        }
    }
    MoveContent(p);
}

void ScrollView::OnEndDrag(PointerEvent&) { isDragging = false; }

void ScrollView::OnWheel(glm::vec2 steps) {
    if (!content || isDragging) return;
    // A one-axis view turns the wheel into its own axis; the wheel away from the user goes up.
    const float along = steps.y != 0 ? steps.y : steps.x;
    // Steps that come while the content still glides add to where it goes.
    glm::vec2 p = wheeling ? wheelTarget : content->anchoredPosition();
    if (vertical)
        p.y -= along * wheelStep;
    else if (horizontal)
        p.x += along * wheelStep;
    velocity = {0, 0};
    // No finger pulls the content past an end: the wheel stops there.
    wheelTarget = p + OffsetAt(p);
    wheeling = true;
}

void ScrollView::GlideToWheelTarget(float dt) {
    // The content may have changed size since the steps came: the end it stops at moves with it.
    wheelTarget += OffsetAt(wheelTarget);
    const glm::vec2 p = content->anchoredPosition();
    const glm::vec2 way = (wheelTarget - p) * Axes();
    // Most of a step in a tenth of a second, the same at any frame rate.
    glm::vec2 next = p + way * (1.0f - std::exp(-dt / WHEEL_GLIDE_SECONDS));
    // The last twentieth of a unit is not worth a velocity: it is taken at rest.
    if (glm::length(wheelTarget * Axes() - next * Axes()) < 0.05f) {
        next = p + way;
        wheeling = false;
    }
    velocity = wheeling ? (next - p) / dt : glm::vec2(0);
    MoveContent(next);
}

void ScrollView::Update() {
    const float dt = static_cast<float>(Engine::Instance().deltaTime());
    if (!content || dt <= 0) return;
    glm::vec2 p = content->anchoredPosition();
    if (isDragging) {
        // The release keeps the recent speed, smoothed over about a tenth of a second.
        if (hasPrevious) velocity += ((p - previous) / dt - velocity) * std::min(1.0f, dt * 10.0f);
    } else if (wheeling) {
        GlideToWheelTarget(dt);
    } else {
        const glm::vec2 offset = OffsetAt(p);
        for (int i = 0; i < 2; ++i) {
            if (Axes()[i] == 0) {
                velocity[i] = 0;
                continue;
            }
            if (movement == Movement::Elastic && offset[i] != 0) {
                // A critically damped spring towards the end, solved exactly for the step, so the
                // pull-back takes the same time at any frame rate.
                const float w = 2.0f / std::max(elasticity, 1e-3f);
                const float x0 = -offset[i], v0 = velocity[i];
                const float k = std::exp(-w * dt);
                const float x = (x0 + (v0 + w * x0) * dt) * k;
                velocity[i] = (v0 - w * (v0 + w * x0) * dt) * k;
                p[i] += offset[i] + x;
                if (std::abs(x) < 0.01f && std::abs(velocity[i]) < 1.0f) {
                    p[i] -= x;
                    velocity[i] = 0;
                }
            } else if (inertia) {
                velocity[i] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity[i]) < 1.0f) velocity[i] = 0;
                p[i] += velocity[i] * dt;
            } else {
                velocity[i] = 0;
            }
        }
        if (movement == Movement::Clamped) {
            const glm::vec2 back = OffsetAt(p);
            for (int i = 0; i < 2; ++i) {
                if (back[i] != 0) velocity[i] = 0;
            }
            p += back;
        }
        MoveContent(p);
    }
    previous = content->anchoredPosition();
    hasPrevious = true;
}
