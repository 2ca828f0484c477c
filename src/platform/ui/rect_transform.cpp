/*
 * Answers geometry questions about an element from the stored layout, and gathers what a layout
 * pass needs: a snapshot of the inputs and the components found on the same object. Hit tests
 * depend on the transform, rectangle and clip of the last pass, so a change made since then does
 * not show in them yet.
 */
#include "platform/ui/rect_transform.h"

#include <glm/mat3x3.hpp>

#include "platform/ui/graphic.h"
#include "platform/ui/ui_group.h"

RectTransform* RectTransform::Of(const SceneObject* object) {
    return object ? object->GetComponent<RectTransform>() : nullptr;
}

RectTransform* RectTransform::ParentRect() const { return Of(gameObject->parent()); }

bool RectTransform::ScreenToLocal(glm::vec2 pixel, glm::vec2& local) const {
    const float det = glm::determinant(laid.toScreen);
    // A zero scale on either axis makes the determinant 0, and the inverse would divide by it.
    if (std::abs(det) < 1e-12f) return false;
    local = Apply(glm::inverse(laid.toScreen), pixel);
    return true;
}

bool RectTransform::HitsScreenPoint(glm::vec2 pixel) const {
    if (!laid.visible || !laid.clip.Contains(pixel)) return false;
    glm::vec2 local;
    // Testing in local units keeps the hit exact for a rotated element, whose screen box is larger
    // than its shape.
    return ScreenToLocal(pixel, local) && laid.rect.Contains(local);
}

std::string RectTransform::NamePath() const {
    std::string path = gameObject->name;
    for (const SceneObject* o = gameObject->parent(); o && Of(o); o = o->parent()) path = o->name + "/" + path;
    return path;
}

RectTransform::Inputs RectTransform::CurrentInputs() const {
    const SceneObject& o = *gameObject;
    return Inputs{anchorMin,
                  anchorMax,
                  pivot,
                  sizeDelta,
                  {o.localPosition.x, o.localPosition.y},
                  {o.localScale.x, o.localScale.y},
                  o.localRotation};
}

void RectTransform::FindParts() {
    const auto& all = gameObject->Components();
    // The stored count starts at the largest size_t, so the first call does the search.
    if (all.size() == parts.componentCount) return;
    parts.componentCount = all.size();
    parts.group = nullptr;
    parts.mask = nullptr;
    parts.graphics.clear();
    for (const auto& c : all) {
        if (auto* g = dynamic_cast<UiGroup*>(c.get())) parts.group = g;
        if (auto* m = dynamic_cast<RectMask*>(c.get())) parts.mask = m;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) parts.graphics.push_back(g);
    }
}

void RectTransform::OnDestroy() {
    if (forgotten) forgotten(this);
}
RectTransform::~RectTransform() {
    // The hook can hear of one element twice, from OnDestroy and from here, so it must accept a
    // pointer it has already dropped.
    if (forgotten) forgotten(this);
}
