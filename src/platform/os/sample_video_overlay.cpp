/*
 * Plays a timed clip and reports how it ended through callbacks. Open builds the objects and sets
 * the length, Update counts down and redraws through Refresh, and Finish fires the reward when the
 * time runs out. Skip drops the reward callback and goes through Close, so onClosed fires on both
 * ways out.
 */
#include "platform/os/sample_video_overlay.h"

#include <cmath>

#include "platform/runtime/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

std::string Fill(std::string pattern, const std::string& value) {
    const size_t at = pattern.find("{0}");
    if (at != std::string::npos) pattern.replace(at, 3, value);
    return pattern;
}

}  // namespace

SampleVideoOverlay* SampleVideoOverlay::Open(double length, std::string& error) {
    SceneObject* root = UiLayout::Instantiate(LAYOUT, nullptr, error);
    if (!root) return nullptr;
    // A screen change while a video plays must not cut it off without its callback.
    root->MarkAppWide();
    // Awake runs inside this call, so the widgets are already looked up when Refresh first draws
    // them.
    auto* overlay = root->AddComponent<SampleVideoOverlay>();
    // Zero or a negative length becomes 0.1, so the clip still runs briefly and ends through
    // Update.
    overlay->length = length > 0 ? length : 0.1;
    overlay->remainingSeconds = overlay->length;
    overlay->Refresh();
    return overlay;
}

void SampleVideoOverlay::Awake() {
    SceneObject* root = gameObject;
    if (auto* values = root->GetComponent<EditorValues>()) {
        countdownText = values->values.value("countdownText", countdownText);
        earnedText = values->values.value("earnedText", earnedText);
    }
    // Later uses check these pointers for null, so a part that is not found is simply not drawn or
    // switched.
    countdown = UiLayout::Find<Text>(root, "Countdown");
    progress = UiLayout::Find<Image>(root, "Clip/Progress");
    closeButton = UiLayout::Find<Button>(root, "Close");
    skipButton = UiLayout::Find(root, "Skip");
    const char* names[] = {"Clip/Sun", "Clip/Star", "Clip/Heart", "Clip/Spark"};
    for (int i = 0; i < 4; ++i) clip[i] = UiLayout::Find(root, names[i]);
    if (closeButton) closeButton->AddListener([this] { Close(); });
    if (auto* skip = UiLayout::Find<Button>(root, "Skip")) skip->AddListener([this] { Skip(); });
    if (auto* canvas = root->GetComponent<Canvas>()) {
        canvas->onKey = [this](const std::string& key) {
            if (key == "Escape") finished ? Close() : Skip();
        };
    }
}

void SampleVideoOverlay::Update() {
    if (closing || finished) return;
    remainingSeconds -= Engine::Instance().deltaTime();
    if (remainingSeconds <= 0) {
        remainingSeconds = 0;
        // Finish comes before Refresh so that this last redraw already shows the earned text and,
        // with zero left, a full bar.
        Finish();
    }
    Refresh();
}

// The clip: a sun that breathes, three shapes that circle it at their own speeds.
void SampleVideoOverlay::Refresh() {
    const double t = length - remainingSeconds;
    if (countdown) {
        // Rounding up keeps the count at 1 until the end: 5.2 s left shows 6, 0.3 s shows 1.
        countdown->text =
            finished ? earnedText : Fill(countdownText, std::to_string(static_cast<int>(std::ceil(remainingSeconds))));
    }
    if (progress) progress->fillAmount = static_cast<float>(length > 0 ? t / length : 1);
    if (clip[0]) {
        const float s = 1.0f + 0.12f * static_cast<float>(std::sin(t * 3.0));
        clip[0]->localScale = {s, s, 1};
    }
    for (int i = 1; i < 4; ++i) {
        if (!clip[i]) continue;
        // Shape 1 circles at 1.4 radians per second on radius 210, shape 3 at 2.4 on radius 330;
        // the steps of 2.1 spread their starting angles.
        const double a = t * (0.9 + 0.5 * i) + i * 2.1;
        const double r = 150.0 + 60.0 * i;
        RectTransform::Of(clip[i])->SetAnchoredPosition(
            {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
        clip[i]->SetLocalEulerAngles({0, 0, static_cast<float>(std::fmod(t * 60.0 * i, 360.0))});
    }
}

void SampleVideoOverlay::Finish() {
    finished = true;
    if (closeButton) closeButton->interactable = true;
    if (skipButton) skipButton->activeSelf = false;
    if (onRewarded) {
        // Moved out and cleared before the call, so a callback that comes back in here cannot run
        // twice.
        auto rewarded = std::move(onRewarded);
        onRewarded = nullptr;
        rewarded();
    }
}

void SampleVideoOverlay::Skip() {
    if (finished) return;
    onRewarded = nullptr;
    Close();
}

void SampleVideoOverlay::Close() {
    // Only the first call gets through, whether it comes from the button, Escape or Skip.
    if (closing) return;
    closing = true;
    Scene::Current().Destroy(gameObject);
    if (onClosed) {
        auto closed = std::move(onClosed);
        onClosed = nullptr;
        closed();
    }
}
