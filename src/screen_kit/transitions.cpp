/*
 * Runs the fades and slides that screens use around loading and choosing a picture. Callers set a
 * request or a direction, and Update then moves the alpha or position a little each frame until it
 * reaches its end and clears the request. The cover, FadePanel and the continue panel derive a
 * fixed step per frame in Start through FramesFor, so they slow down if the frame rate later
 * drops; FadeAnimationScript adds elapsed time instead. The cover and the continue panel are
 * reached through a static instance, set in Awake and cleared in OnDestroy.
 */
#include "screen_kit/transitions.h"

#include <algorithm>
#include <cmath>

#include "game/game_state.h"
#include "game/player_settings.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/runtime/engine.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_system.h"

int32_t FramesFor(float seconds) {
    double dt = Engine::Instance().deltaTime();
    if (dt <= 0) dt = 1.0 / 60;
    // A duration that is a whole number of frames must not gain one from rounding in the clock.
    return std::max<int32_t>(1, static_cast<int32_t>(std::ceil(seconds / dt - 1e-4)));
}

namespace {

float Value(const SceneObject* o, const char* name, float fallback) {
    const auto* v = o->GetComponent<EditorValues>();
    return v ? v->values.value(name, fallback) : fallback;
}

}  // namespace

void PanelBlockTouchController::Awake() {
    instance = this;
    group = gameObject->GetComponent<UiGroup>();
    if (!group) group = gameObject->AddComponent<UiGroup>();
    fadeDuration = Value(gameObject, "fadeDuration", fadeDuration);
    if (PlayerSettings::ReducedMotion()) fadeDuration = std::min(fadeDuration, PlayerSettings::SHORT_FADE_SECONDS);
}

void PanelBlockTouchController::Start() {
    fadeFrameCount = FramesFor(fadeDuration);
    // The step stays 0 until Start has run, so a request made earlier waits without changing the
    // alpha. With 18 frames each step is about 0.056.
    fadeSpeed = 1.0f / static_cast<float>(fadeFrameCount);
}

void PanelBlockTouchController::OnDestroy() {
    // A newer cover may already have taken `instance` in its Awake, and it must not be cleared by
    // the old one going away.
    if (instance == this) instance = nullptr;
}

void PanelBlockTouchController::AnimateFadeIn() {
    if (!instance) return;
    // Touches are blocked here and not in Update, so no press gets through while the cover is
    // still nearly clear.
    instance->group->blocksTouches = instance->group->interactive = true;
    instance->requestFadeIn = true;
    // Dropping the opposite request lets a fade turn round midway: Update continues from the
    // current alpha without a jump.
    instance->requestFadeOut = false;
}

void PanelBlockTouchController::AnimateFadeOut() {
    if (!instance) return;
    instance->requestFadeOut = true;
    instance->requestFadeIn = false;
}

float PanelBlockTouchController::FadeTime() { return instance ? instance->fadeDuration : 0.0f; }

void PanelBlockTouchController::Update() {
    if (requestFadeIn) {
        const float a = group->alpha() + fadeSpeed;
        if (a >= 1) {
            group->SetAlpha(1);
            requestFadeIn = false;
        } else {
            group->SetAlpha(a);
        }
    } else if (requestFadeOut) {
        const float a = group->alpha() - fadeSpeed;
        if (a <= 0) {
            // The fade ends with Hide and not just an alpha of 0, since AnimateFadeOut leaves the
            // touch blocking from AnimateFadeIn in place.
            group->Hide();
            requestFadeOut = false;
        } else {
            group->SetAlpha(a);
        }
    }
}

void FadePanel::Awake() {
    group = gameObject->GetComponent<UiGroup>();
    if (!group) group = gameObject->AddComponent<UiGroup>();
    duration = Value(gameObject, "duration", duration);
    // Reduced motion can only shorten the layout's duration; one that is already shorter is kept.
    if (PlayerSettings::ReducedMotion()) duration = std::min(duration, PlayerSettings::SHORT_FADE_SECONDS);
}

void FadePanel::Start() {
    totalFrameCount = FramesFor(duration);
    fadeStep = 1.0f / static_cast<float>(totalFrameCount);
}

void FadePanel::FadeIn() {
    requestFadeIn = true;
    requestFadeOut = false;
}

void FadePanel::FadeOut() {
    requestFadeOut = true;
    requestFadeIn = false;
}

void FadePanel::ShowPanel() { group->Show(); }

void FadePanel::HidePanel() { group->Hide(); }

void FadePanel::Update() {
    if (requestFadeIn) {
        const float a = group->alpha() + fadeStep;
        if (a >= 1) {
            group->Show();
            requestFadeIn = false;
        } else {
            group->SetAlpha(a);
        }
    } else if (requestFadeOut) {
        const float a = group->alpha() - fadeStep;
        if (a <= 0) {
            group->Hide();
            requestFadeOut = false;
        } else {
            group->SetAlpha(a);
        }
    }
}

UiGroup* FadeAnimationScript::Group() const { return gameObject->GetComponent<UiGroup>(); }

// `t` serves as both the clock in seconds and the alpha, which is why a full fade in takes about
// one second. Without a UiGroup nothing starts and Fading stays false.
void FadeAnimationScript::FadeIn() {
    UiGroup* g = Group();
    if (!g) return;
    t = 0;
    g->SetAlpha(0);
    direction = 1;
}

void FadeAnimationScript::FadeOut() {
    UiGroup* g = Group();
    if (!g) return;
    t = 0.5f;
    g->SetAlpha(t);
    direction = -1;
}

void FadeAnimationScript::Update() {
    UiGroup* g = direction ? Group() : nullptr;
    if (!g) return;
    // `direction` is the sign of the change and 0 means idle: fading out, a 0.1 s frame takes `t`
    // from 0.5 to 0.4. Passing either end sets the exact alpha and stops.
    t += direction * static_cast<float>(Engine::Instance().deltaTime());
    if (direction > 0 && t > 1) {
        g->SetAlpha(1);
        direction = 0;
    } else if (direction < 0 && t < 0) {
        g->SetAlpha(0);
        direction = 0;
    } else {
        g->SetAlpha(t);
    }
}

void PanelContinueController::Awake() {
    instance = this;
    animateDuration = Value(gameObject, "animateDuration", animateDuration);
    if (const auto* v = gameObject->GetComponent<EditorValues>()) {
        const std::string backdrop = v->values.value("panelBlockTouch", std::string());
        // The backdrop is looked up from the parent, so it has to sit beside this panel or under a
        // sibling. Without one the panel still works, with no backdrop to switch on.
        if (!backdrop.empty() && gameObject->parent()) panelBlockTouch = UiLayout::Find(gameObject->parent(), backdrop);
    }
}

void PanelContinueController::Start() {
    // The backdrop's width in units: laid out first, in case this is the screen's first frame.
    float backdropWidth = 0;
    if (panelBlockTouch) {
        const bool wasActive = panelBlockTouch->activeSelf;
        // The backdrop is switched on just long enough for the layout to give it a size, then put
        // back as it was so it does not take touches early.
        panelBlockTouch->activeSelf = true;
        UiSystem::Instance().Layout();
        if (const auto* backdrop = RectTransform::Of(panelBlockTouch)) backdropWidth = backdrop->rect().size.x;
        panelBlockTouch->activeSelf = wasActive;
    }
    const float below = static_cast<float>(Screen::height) - Screen::SafeHeight() - Screen::safeY;
    // The strip outside the safe area is in pixels and is converted to canvas units by the ratio
    // of backdrop to screen width. For 68 pixels, a 1000 pixel screen and a 1500 unit backdrop
    // this adds 102, making the default slide 402.
    if (Screen::width > 0)
        moveDistance += static_cast<int32_t>(below * backdropWidth / static_cast<float>(Screen::width));
    totalFrameCount = FramesFor(animateDuration);
    deltaMoveY = static_cast<float>(moveDistance) / static_cast<float>(totalFrameCount);
    startPositionY = gameObject->localPosition.y;
    maxLocationY = startPositionY + static_cast<float>(moveDistance);
}

void PanelContinueController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PanelContinueController::OnGameItemSelected(const GameData& gameData, SceneObject* cell) {
    startPositionY = gameObject->localPosition.y;
    maxLocationY = startPositionY + static_cast<float>(moveDistance);
    selectedItem = gameData;
    selectedCell = cell;
    if (panelBlockTouch) panelBlockTouch->activeSelf = true;
    requestShowPanel = true;
}

void PanelContinueController::OnCancel() {
    requestHidePanel = true;
    requestShowPanel = false;
    // The selection is dropped at once, so both buttons do nothing while the panel is still
    // sliding down.
    selectedItem.reset();
    selectedCell = nullptr;
    if (panelBlockTouch) panelBlockTouch->activeSelf = false;
}

void PanelContinueController::OnButtonContinueClicked() {
    if (!selectedItem) return;
    // The replay flag is set before playGame because the game screen's load reads it to choose
    // between resuming the saved cloud and starting afresh.
    GlobalGameState::requestReplay = false;
    if (playGame)
        playGame(0);
    else
        Log::Warning("continue panel: no screen plays the picture");
}

void PanelContinueController::OnButtonReplayClicked() {
    if (!selectedItem) return;
    GlobalGameState::requestReplay = true;
    if (playGame)
        playGame(0);
    else
        Log::Warning("continue panel: no screen plays the picture");
}

void PanelContinueController::Update() {
    float& y = gameObject->localPosition.y;
    if (requestShowPanel) {
        y += deltaMoveY;
        if (y >= maxLocationY) {
            y = maxLocationY;
            requestShowPanel = false;
        }
        // Showing wins over hiding: a hide request still pending is cleared, or the panel would
        // slide back down once it arrived.
        requestHidePanel = false;
    } else if (requestHidePanel) {
        y -= deltaMoveY;
        if (y <= startPositionY) {
            y = startPositionY;
            requestHidePanel = false;
        }
    }
}
