#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>

#include "platform/core/screen.h"
#include "platform/scene/scene.h"

// Keeps the picture framed: the camera backs off far enough for the picture to fill most of the
// screen, and again whenever the screen changes shape (a resized window, a turned phone).
class FramePicture : public Component {
public:
    glm::vec3 pictureSize{1, 1, 0};
    // The part of the screen's height (from the top, 0 to 0.6) that UI over the scene keeps: the
    // picture is framed in the rest, below it. Asked again on every frame, as the screen may change.
    std::function<float()> keptAtTop;

    void Frame() {
        framedWidth = Screen::width;
        framedHeight = Screen::height;
        framedKept = KeptAtTop();
        const float aspect = static_cast<float>(Screen::width) / static_cast<float>(std::max(Screen::height, 1));
        const float halfView = std::tan(glm::radians(30.0f));
        const float free = 1.0f - framedKept;
        const float distance =
            std::max(pictureSize.y * 1.25f / (2 * halfView * free), pictureSize.x * 1.25f / (2 * halfView * aspect));
        const float back = std::max(distance, 0.5f);
        // Raising the camera lowers the picture to the middle of the free part.
        gameObject->localPosition = {0, framedKept * back * halfView, -back};
    }
    void Update() override {
        if (Screen::width != framedWidth || Screen::height != framedHeight || KeptAtTop() != framedKept) Frame();
    }

private:
    float KeptAtTop() const { return keptAtTop ? std::clamp(keptAtTop(), 0.0f, 0.6f) : 0.0f; }
    int framedWidth = 0, framedHeight = 0;
    float framedKept = 0;
};
