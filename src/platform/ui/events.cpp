/*
 * Turns the frame's pointer events into presses, drags and clicks on UI elements, and passes on
 * the wheel and the keys. One Gesture, shared by the functions here, lives from a press to its
 * release: the press fixes the element hit and the click target, movement past a threshold offers
 * a drag up the parents, and the release ends the drag or clicks. Route refreshes the layout
 * first, since the hit tests depend on it. Forget has to run when an element goes away, because
 * the gesture holds plain pointers to it.
 */
#include "platform/ui/events.h"

#include <algorithm>

#include "platform/core/screen.h"
#include "platform/input/keyboard.h"
#include "platform/input/pointer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace {

struct Gesture {
    bool pressing = false;
    bool dragStarted = false;  // past the threshold (whether or not someone took it)
    bool eligibleForClick = false;
    RectTransform* hit = nullptr;     // what the press landed on
    RectTransform* target = nullptr;  // the nearest element with a press or click handler
    RectTransform* dragElement = nullptr;
    DragHandler* drag = nullptr;
    glm::vec2 pressPosition{0, 0}, last{0, 0};
};

Gesture& Current() {
    static Gesture g;
    return g;
}

template <typename Handler>
bool Has(const SceneObject* o) {
    return std::any_of(o->Components().begin(), o->Components().end(),
                       [](const auto& c) { return c->enabled && dynamic_cast<Handler*>(c.get()); });
}

// Calls f on the enabled handlers of one element, at most eight, in component order.
template <typename Handler, typename F>
void EachHandler(const RectTransform* rt, F&& f) {
    if (!rt) return;
    // Copied first: a handler may add components to its object.
    Handler* found[8];
    int n = 0;
    for (const auto& c : rt->gameObject->Components()) {
        if (auto* h = dynamic_cast<Handler*>(c.get()); h && c->enabled && n < 8) found[n++] = h;
    }
    for (int i = 0; i < n; ++i) f(*found[i]);
}

PointerEvent MakeEvent(const Gesture& g, glm::vec2 at) {
    PointerEvent e;
    e.position = at;
    e.pressPosition = g.pressPosition;
    // The delta counts from g.last, so callers move g.last only after building the event.
    e.delta = at - g.last;
    e.pressed = g.hit;
    return e;
}

// Offers the drag from the hit element upwards until a handler keeps it; setting `passed` in
// OnBeginDrag declines. The flag is set first, so the offer is made once per gesture. If nobody
// takes it, the press can still end as a click.
void BeginDrag(Gesture& g, glm::vec2 at) {
    g.dragStarted = true;
    for (RectTransform* rt = g.hit; rt; rt = rt->ParentRect()) {
        if (!rt->layout().interactive || !rt->layout().visible) continue;
        for (const auto& c : rt->gameObject->Components()) {
            auto* h = dynamic_cast<DragHandler*>(c.get());
            if (!h || !c->enabled) continue;
            PointerEvent e = MakeEvent(g, at);
            h->OnBeginDrag(e);
            if (e.passed) continue;
            g.drag = h;
            g.dragElement = rt;
            g.eligibleForClick = false;
            return;
        }
    }
}

void OnDown(glm::vec2 at) {
    Gesture& g = Current();
    g = Gesture{};
    g.pressing = true;
    g.pressPosition = g.last = at;
    g.hit = UiSystem::Instance().HitTest(at);
    // A press on no element stays with the scene: it is not marked as taken, and OnMove then only
    // tracks the position.
    if (!g.hit) return;
    Pointer::TakeByUi();
    for (RectTransform* rt = g.hit; rt; rt = rt->ParentRect()) {
        // An element that is not interactive is stepped over, so the press can reach a parent.
        if (!rt->layout().interactive) continue;
        if (Has<PointerDownHandler>(rt->gameObject) || Has<ClickHandler>(rt->gameObject)) {
            g.target = rt;
            break;
        }
    }
    g.eligibleForClick = g.target != nullptr;
    PointerEvent e = MakeEvent(g, at);
    EachHandler<PointerDownHandler>(g.target, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
}

void OnMove(glm::vec2 at) {
    Gesture& g = Current();
    if (!g.pressing || !g.hit) {
        g.last = at;
        return;
    }
    // The move that crosses the threshold both begins the drag and delivers its first OnDrag
    // below.
    if (!g.dragStarted && glm::length(at - g.pressPosition) >= UiEvents::ThresholdPixels()) BeginDrag(g, at);
    if (g.drag) {
        PointerEvent e = MakeEvent(g, at);
        g.drag->OnDrag(e);
    }
    g.last = at;
}

void OnUp(glm::vec2 at) {
    Gesture& g = Current();
    if (!g.pressing) return;
    // A release at a new place is played as a move first, so the drag sees the final position and
    // a quick flick can become a drag instead of a click.
    if (g.hit && at != g.last) OnMove(at);
    PointerEvent e = MakeEvent(g, at);
    // The pressed element hears of the release even when a drag took over or the pointer has left
    // it.
    EachHandler<PointerDownHandler>(g.target, [&](PointerDownHandler& h) { h.OnPointerUp(e); });
    if (g.drag) {
        g.drag->OnEndDrag(e);
    } else if (g.eligibleForClick && g.target) {
        // The release must land on the pressed element (or something inside it).
        bool inside = false;
        for (RectTransform* rt = UiSystem::Instance().HitTest(at); rt && !inside; rt = rt->ParentRect())
            inside = rt == g.target;
        // Checked again because the element may have stopped being interactive during the press.
        if (inside && g.target->layout().interactive) {
            EachHandler<ClickHandler>(g.target, [&](ClickHandler& h) { h.OnPointerClick(e); });
        }
    }
    g = Gesture{};
}

}  // namespace

// At 320 dots per inch the default 10 becomes 20 pixels; below 160 it stays at 10.
float UiEvents::ThresholdPixels() { return dragThreshold * std::max(1.0f, Screen::dpi / 160.0f); }

void UiEvents::Route() {
    UiSystem::Instance().Layout();
    for (const Pointer::Event& e : Pointer::eventsThisFrame()) {
        switch (e.kind) {
            case Pointer::EventKind::Down: OnDown(e.position); break;
            case Pointer::EventKind::Move: OnMove(e.position); break;
            case Pointer::EventKind::Up: OnUp(e.position); break;
        }
    }
    if (const glm::vec2 wheel = Pointer::wheelThisFrame(); wheel != glm::vec2(0)) {
        for (RectTransform* rt = UiSystem::Instance().HitTest(Pointer::position()); rt; rt = rt->ParentRect()) {
            bool taken = false;
            EachHandler<WheelHandler>(rt, [&](WheelHandler& h) {
                h.OnWheel(wheel);
                taken = true;
            });
            // The nearest element with an enabled wheel handler takes the wheel, and its parents
            // do not see it.
            if (taken) break;
        }
    }
    if (!Keyboard::keysThisFrame().empty()) {
        const auto& canvases = UiSystem::Instance().Canvases();
        // Searched from the back of the list: the last active canvas with a key hook gets all the
        // keys of the frame.
        for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
            Canvas* c = *it;
            if (!c->onKey || !c->enabled || !c->gameObject->activeInHierarchy()) continue;
            for (const std::string& key : Keyboard::keysThisFrame()) c->onKey(key);
            break;
        }
    }
}

void UiEvents::CancelDrag() {
    Gesture& g = Current();
    g.drag = nullptr;
    g.dragElement = nullptr;
    // Counts as already started, so later movement cannot begin another drag in this gesture.
    g.dragStarted = true;
    g.eligibleForClick = false;
}

bool UiEvents::IsPressed(const SceneObject* object) {
    const Gesture& g = Current();
    // Uses the last tracked position, so the pressed look goes when the pointer slides off and
    // returns when it slides back.
    return g.pressing && g.target && g.target->gameObject == object && !g.drag && g.target->HitsScreenPoint(g.last);
}

bool UiEvents::Dragging() { return Current().drag != nullptr; }

void UiEvents::Forget(const RectTransform* rt) {
    UiSystem::Instance().Forget(rt);
    Gesture& g = Current();
    if (g.hit == rt || g.target == rt || g.dragElement == rt) {
        const bool pressing = g.pressing;
        g = Gesture{};
        // The finger is still down: it stays taken, it just no longer talks to anyone.
        g.pressing = pressing;
    }
}

void UiEvents::Reset() { Current() = Gesture{}; }
