#pragma once

#include <functional>
#include <string>

#include "platform/scene/scene.h"

class Button;
class Image;
class Text;

// The desktop's sample rewarded video: a full-screen overlay (assets/ui/sample_video.json) that plays
// a short clip of our own with a countdown. At the end the reward is earned and Close becomes
// active; Skip before the end closes it without the reward. Escape does the one that applies.
class SampleVideoOverlay : public Component {
public:
    static constexpr const char* LAYOUT = "sample_video.json";

    double length = 6.0;
    std::function<void()> onRewarded;  // once, when the clip has played to its end
    std::function<void()> onClosed;    // once, when the overlay goes (Close or Skip)
    std::function<void()> onGone;      // when the component is freed, however that happens

    // Builds the overlay over everything else; none (and `error`) when the layout does not read.
    static SampleVideoOverlay* Open(double length, std::string& error);

    double remaining() const { return remainingSeconds; }
    bool ended() const { return finished; }
    void Skip();
    void Close();

    ~SampleVideoOverlay() override {
        if (onGone) onGone();
    }
    void Awake() override;
    void Update() override;

private:
    void Refresh();
    void Finish();
    double remainingSeconds = 0;
    bool finished = false;
    bool closing = false;
    Text* countdown = nullptr;
    Image* progress = nullptr;
    Button* closeButton = nullptr;
    SceneObject* skipButton = nullptr;
    SceneObject* clip[4] = {};
    std::string countdownText = "Reward in {0} s", earnedText = "Reward earned: close the video";
};
