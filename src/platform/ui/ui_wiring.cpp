#include "platform/ui/canvas.h"

#include "platform/input/pointer.h"
#include "platform/runtime/engine.h"
#include "platform/ui/events.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_dump.h"
#include "platform/ui/ui_system.h"

// The UI is wired up here, when its first canvas wakes: above the layout passes, the input routing and
// the dump, so that none of them needs the others (the canvas's own file holds only its data).
void Canvas::Awake() {
    if (!RectTransform::Of(gameObject)) gameObject->AddComponent<RectTransform>();
    UiSystem::Instance().Register(this);
    Engine::Instance().routeInput = [] { UiEvents::Route(); };
    RectTransform::forgotten = UiEvents::Forget;
    PointerScript::findTapTarget = UiDump::TapTarget;
    PointerScript::isTappable = UiDump::Tappable;
}
void Canvas::OnDestroy() { UiSystem::Instance().Unregister(this); }
Canvas::~Canvas() { UiSystem::Instance().Unregister(this); }
