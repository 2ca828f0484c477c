/*
 * Decides each frame where a back request or a press of a default key goes. Update first tests
 * whether other UI covers the middle of the screen, then lets TakeDefaultKey offer the keys to the
 * dialog actions and default buttons, then passes a back request down a fixed order to the first
 * taker. Both routes ask Reachable, so a key clicks no button that a tap would miss.
 */
#include "screen_kit/back_navigation.h"

#include <algorithm>

#include "platform/core/screen.h"
#include "platform/input/back_request.h"
#include "platform/input/keyboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_system.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/transitions.h"

namespace {

const SceneObject* RootOf(const SceneObject* o) {
    while (o && o->parent()) o = o->parent();
    return o;
}

bool CoverBlocks() {
    const auto* cover = PanelBlockTouchController::instance;
    const auto* group = cover ? cover->gameObject->GetComponent<UiGroup>() : nullptr;
    return group && group->blocksTouches;
}

}  // namespace

bool BackNavigation::Reachable(const Button* button) {
    if (!button || !button->gameObject->activeInHierarchy() || !button->IsInteractable()) return false;
    const RectTransform* rt = RectTransform::Of(button->gameObject);
    // Laid out first, so the opacity, the box and the hit test below reflect changes made earlier
    // in this frame.
    UiSystem::Instance().Layout();
    if (!rt || rt->layout().opacity <= 0 || !rt->layout().interactive) return false;
    const PixelBox box = rt->VisibleBox();
    if (box.Empty()) return false;
    // The hit may be a child such as the button's label, so the climb through its parents has to
    // reach the button.
    for (const RectTransform* up = UiSystem::Instance().HitTest((box.min + box.max) * 0.5f); up; up = up->ParentRect())
        if (up == rt) return true;
    return false;
}

void BackNavigation::Awake() { instance = this; }

void BackNavigation::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// A tap at the middle of the screen lands in UI that is not this screen's.
bool BackNavigation::CoveredByOtherUi() const {
    const RectTransform* hit =
        UiSystem::Instance().HitTest({static_cast<float>(Screen::width) / 2, static_cast<float>(Screen::height) / 2});
    return hit && RootOf(hit->gameObject) != RootOf(gameObject);
}

void BackNavigation::TakeDefaultKey(bool covered) {
    const auto& keys = Keyboard::keysThisFrame();
    if (covered || CoverBlocks() || std::none_of(keys.begin(), keys.end(), IsDefaultKey)) return;
    std::vector<Button*> candidates;
    if (const DialogManager* d = DialogManager::instance) {
        for (SceneObject* dialog : {d->errorDialog, d->replayDialog})
            if (dialog) candidates.push_back(UiLayout::Find<Button>(dialog, "Action"));
    }
    candidates.insert(candidates.end(), defaultButtons.begin(), defaultButtons.end());
    for (Button* b : candidates) {
        if (!Reachable(b)) continue;
        b->Click();
        return;
    }
}

void BackNavigation::Update() {
    // Escape ends a video in the input step, before this: the back of that frame was the video's.
    const bool coveredNow = CoveredByOtherUi();
    // The frame after a cover goes still counts as covered, so the press that ended it does not
    // also act here.
    const bool covered = coveredNow || coveredLastFrame;
    coveredLastFrame = coveredNow;
    TakeDefaultKey(covered);
    // Take is called before the covered test, so a back pressed under a cover is used up, not kept
    // for later.
    if (!BackRequest::Take() || covered) return;
    if (Reachable(backButton)) {
        backButton->Click();
        return;
    }
    if (DialogManager::instance && DialogManager::instance->OnBackRequested()) return;
    if (CoverBlocks()) return;
    if (onBack) onBack();
}
