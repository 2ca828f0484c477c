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
    // The parts of the screen's height (from the top and from the bottom, fractions) that UI over
    // the scene keeps: the picture is framed between them. Asked again on every frame, as the screen
    // may change.
    std::function<float()> keptAtTop, keptAtBottom;

    void Frame() {
        framedWidth = Screen::width;
        framedHeight = Screen::height;
        framedTop = Kept(keptAtTop);
        framedBottom = Kept(keptAtBottom);
        const float aspect = static_cast<float>(Screen::width) / static_cast<float>(std::max(Screen::height, 1));
        const float halfView = std::tan(glm::radians(30.0f));
        const float free = std::max(1.0f - framedTop - framedBottom, 0.2f);
        const float distance =
            std::max(pictureSize.y * 1.25f / (2 * halfView * free), pictureSize.x * 1.25f / (2 * halfView * aspect));
        const float back = std::max(distance, 0.5f);
        // Raising the camera lowers the picture: its middle is the middle of the free part.
        gameObject->localPosition = {0, (framedTop - framedBottom) * back * halfView, -back};
    }
    void Update() override {
        if (Screen::width != framedWidth || Screen::height != framedHeight || Kept(keptAtTop) != framedTop ||
            Kept(keptAtBottom) != framedBottom)
            Frame();
    }

private:
    static float Kept(const std::function<float()>& part) { return part ? std::clamp(part(), 0.0f, 0.4f) : 0.0f; }
    int framedWidth = 0, framedHeight = 0;
    float framedTop = 0, framedBottom = 0;
};
