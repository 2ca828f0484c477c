#pragma once

#include <functional>
#include <optional>

#include "catalogue/records.h"
#include "platform/scene/scene.h"

class UiGroup;

// The full-screen cover that takes every touch around screen changes and game loads. Its steps
// are counted in frames, fixed from the frame time at start.
class PanelBlockTouchController : public Component {
public:
    static inline PanelBlockTouchController* instance = nullptr;

    float fadeDuration = 0.3f;
    int32_t fadeFrameCount = 0;
    float fadeSpeed = 0;
    bool requestFadeIn = false;
    bool requestFadeOut = false;

    // Blocks at once, then fades in.
    static void AnimateFadeIn();
    // Fades out from where it stands; touches stay blocked until it is clear.
    static void AnimateFadeOut();
    // The seconds of the cover's fade, in or out, that a screen waits out; none without a cover.
    static float FadeTime();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    UiGroup* group = nullptr;
};

// A panel that fades in and out over `duration`, counted in frames.
class FadePanel : public Component {
public:
    float duration = 0.3f;
    int32_t totalFrameCount = -1;
    float fadeStep = 0;
    bool requestFadeIn = false;
    bool requestFadeOut = false;

    void FadeIn();
    void FadeOut();
    void ShowPanel();
    void HidePanel();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    UiGroup* group = nullptr;
};

// Timed fades that follow real time: in over about a second, out from half opacity over half a
// second.
class FadeAnimationScript : public Component {
public:
    void FadeIn();
    void FadeOut();
    bool Fading() const { return direction != 0; }

    void Update() override;

private:
    UiGroup* Group() const;
    float t = 0;
    int direction = 0;
};

// The pack screen's panel that slides up from below the screen to offer continuing or replaying a
// picture, over a backdrop that takes the touches behind it.
class PanelContinueController : public Component {
public:
    static inline PanelContinueController* instance = nullptr;

    float animateDuration = 0.3f;
    SceneObject* panelBlockTouch = nullptr;
    std::optional<GameData> selectedItem;
    SceneObject* selectedCell = nullptr;
    int32_t moveDistance = 300;
    int32_t totalFrameCount = 0;
    float deltaMoveY = 0;
    bool requestShowPanel = false;
    bool requestHidePanel = false;
    float startPositionY = 0;
    float maxLocationY = 0;

    // Starts the play of the picked picture (the main menu's play task, delay 0). Set by the screen
    // that hosts the panel.
    static inline std::function<void(float delay)> playGame;

    void OnGameItemSelected(const GameData& gameData, SceneObject* cell);
    void OnCancel();
    void OnButtonContinueClicked();
    void OnButtonReplayClicked();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

// Frames of a fade fixed from the frame time now; a first frame that took no time counts as 1/60 s.
int32_t FramesFor(float seconds);
