/*
 * Works out where each active element lies, what it inherits and in which order it draws, then
 * hit-tests and draws from that order. Layout sorts the canvases and walks their trees parents
 * first, since a child reads its parent's finished layout. Rectangles are recomputed when an
 * element's inputs or its parent's revision changed; opacity, touch flags and clips are cheap and
 * set on every pass. HitTest uses the order of the last Layout, while BuildDrawList runs one
 * itself. An element freed in between leaves a null in the order, which readers must skip.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/atlas.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_group.h"

UiSystem& UiSystem::Instance() {
    // Never destroyed: elements freed at exit still tell it they are gone.
    static UiSystem* system = new UiSystem;
    return *system;
}

void UiSystem::Register(Canvas* canvas) {
    // A canvas registered twice keeps its first number, and with it its place among canvases of
    // equal sortOrder.
    if (std::find(canvases.begin(), canvases.end(), canvas) != canvases.end()) return;
    canvas->created = ++canvasesMade;
    canvases.push_back(canvas);
}

// Does nothing for a canvas that is not listed, so both OnDestroy and the destructor can call it.
void UiSystem::Unregister(Canvas* canvas) {
    canvases.erase(std::remove(canvases.begin(), canvases.end(), canvas), canvases.end());
}

// Clears the slot instead of erasing it, so that a loop running over the order stays valid when an
// element is freed meanwhile.
void UiSystem::Forget(const RectTransform* rt) {
    std::replace(order.begin(), order.end(), const_cast<RectTransform*>(rt), static_cast<RectTransform*>(nullptr));
}

void UiSystem::Layout() {
    // Must come before the order is cleared: an element that was switched off since is not reached
    // by the walk, and this is what marks it as no longer visible.
    for (RectTransform* rt : order) {
        if (rt) rt->laid.visible = false;
    }
    order.clear();
    // Insertion sort: stable and, unlike std::stable_sort, without a buffer from the heap.
    const auto before = [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->created < b->created;
    };
    for (size_t i = 1; i < canvases.size(); ++i) {
        // The list is mostly in order from the pass before, so this is usually one comparison per
        // canvas.
        for (size_t k = i; k > 0 && before(canvases[k], canvases[k - 1]); --k) std::swap(canvases[k], canvases[k - 1]);
    }
    for (Canvas* canvas : canvases) {
        SceneObject* o = canvas->gameObject;
        // A canvas inside another element is laid out as part of it.
        if (!canvas->enabled || o->destroyed() || RectTransform::Of(o->parent()) || !o->activeInHierarchy()) continue;
        LayoutCanvas(*canvas);
    }
}

void UiSystem::LayoutCanvas(Canvas& canvas) {
    RectTransform* root = RectTransform::Of(canvas.gameObject);
    if (!root) return;
    root->FindParts();
    RectTransform::Layout& L = root->laid;
    // A root's rectangle follows from these three numbers alone; its own position, rotation and
    // scale are not used.
    const glm::vec3 now{Screen::width, Screen::height, canvas.ReferenceWidth()};
    if (now != canvas.rootSeen || !root->everLaidOut) {
        canvas.rootSeen = now;
        const float s = canvas.Scale();
        L.rect = UiRect{{0, 0}, canvas.SizeInUnits()};
        // Columns, as glm stores them: at a scale of 2.5 the point (10, 4) lands on pixel (25,
        // 10).
        L.toScreen = glm::mat3(s, 0, 0, 0, s, 0, 0, 0, 1);
        L.screenBox = BoxOf(L.toScreen, L.rect);
        L.unitsToPixels = s;
        L.canvas = &canvas;
        root->everLaidOut = true;
        ++root->revision;
        ++rectsComputed;
    }
    L.opacity = canvas.gameObject->opacity;
    // A missing or disabled group counts as one with both flags set.
    L.blocksTouches = !root->group() || !root->group()->enabled || root->group()->blocksTouches;
    L.interactive = !root->group() || !root->group()->enabled || root->group()->interactive;
    L.clip = root->mask() && root->mask()->enabled ? L.screenBox : PixelBox::Everything();
    L.visible = true;
    order.push_back(root);
    SyncChildren(*root);
    for (RectTransform* child : root->childRects) {
        if (child->gameObject->activeSelf) Walk(*child, *root);
    }
}

namespace {

glm::mat3 LocalMatrix(glm::vec2 at, const glm::quat& rotation, glm::vec2 scale) {
    // Reduces the rotation to an angle in the plane, by where it takes the x axis: a quarter turn
    // about z takes it to (0, 1, 0), which gives 90 degrees.
    const glm::vec3 x = rotation * glm::vec3(1, 0, 0);
    const float angle = std::atan2(x.y, x.x);
    const float c = std::cos(angle), s = std::sin(angle);
    // Scales first, then turns, then moves to `at`; the y axis is the x axis turned by 90 degrees.
    return glm::mat3(c * scale.x, s * scale.x, 0, -s * scale.y, c * scale.y, 0, at.x, at.y, 1);
}

}  // namespace

// The children's rectangles, looked up again only when the children change.
void UiSystem::SyncChildren(RectTransform& rt) {
    const auto& children = rt.gameObject->children();
    if (children == rt.childrenSeen) return;
    rt.childrenSeen = children;
    rt.childRects.clear();
    for (SceneObject* c : children) {
        if (RectTransform* r = RectTransform::Of(c)) rt.childRects.push_back(r);
    }
}

void UiSystem::Walk(RectTransform& rt, const RectTransform& parent) {
    rt.FindParts();
    RectTransform::Layout& L = rt.laid;
    const RectTransform::Layout& P = parent.laid;
    const RectTransform::Inputs in = rt.CurrentInputs();
    if (!rt.everLaidOut || parent.revision != rt.parentRevisionSeen || !(in == rt.seen)) {
        const RectPlacement p = PlaceRect(P.rect, rt.anchorMin, rt.anchorMax, rt.pivot, in.position, rt.sizeDelta);
        L.rect = p.rect;
        // The element's own origin is its pivot, so rotation and scale work about that point. The
        // parent's matrix goes on the left to apply last.
        L.toScreen = P.toScreen * LocalMatrix(p.pivotInParent, in.rotation, in.scale);
        L.screenBox = BoxOf(L.toScreen, L.rect);
        L.unitsToPixels = P.unitsToPixels;
        L.canvas = P.canvas;
        rt.seen = in;
        rt.everLaidOut = true;
        rt.parentRevisionSeen = parent.revision;
        // Children compare this number later in the same pass, so a change runs down the whole
        // subtree.
        ++rt.revision;
        ++rectsComputed;
    }
    const UiGroup* group = rt.group() && rt.group()->enabled ? rt.group() : nullptr;
    // Opacities multiply: 0.5 inside 0.5 shows at 0.25.
    L.opacity = P.opacity * rt.gameObject->opacity;
    L.blocksTouches = P.blocksTouches && (!group || group->blocksTouches);
    L.interactive = P.interactive && (!group || group->interactive);
    // Intersecting with the parent's clip means a mask can narrow the area but never widen it.
    L.clip = rt.mask() && rt.mask()->enabled ? P.clip.Intersect(L.screenBox) : P.clip;
    L.visible = true;
    // Added before its children, so they draw over it and are hit first.
    order.push_back(&rt);

    SyncChildren(rt);
    for (RectTransform* child : rt.childRects) {
        if (child->gameObject->activeSelf) Walk(*child, rt);
    }
}

RectTransform* UiSystem::HitTest(glm::vec2 pixel) const {
    // From the last drawn to the first. The interactive flag is not looked at, so an element whose
    // controls are off can still stop a touch.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        RectTransform* rt = *it;
        if (rt && rt->acceptsTouches && rt->laid.blocksTouches && rt->HitsScreenPoint(pixel)) return rt;
    }
    return nullptr;
}

void UiSystem::BuildDrawList(UiDrawList& list) {
    Layout();
    list.Clear();
    for (RectTransform* rt : order) {
        if (!rt || rt->laid.opacity <= 0.0f || rt->laid.clip.Empty()) continue;
        // A graphic that may draw outside its rectangle is still asked when the rectangle itself
        // is out of view.
        const bool onScreen = rt->laid.screenBox.Overlaps(rt->laid.clip);
        for (Graphic* g : rt->graphics()) {
            if (g->enabled && (onScreen || !g->StaysInsideRect())) g->Populate(list, *rt);
        }
    }
    // An empty last command carries nothing to draw.
    if (!list.commands.empty() && list.commands.back().indexCount == 0) list.commands.pop_back();
}
