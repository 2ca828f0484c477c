#pragma once

#include <algorithm>
#include <cmath>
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

    void Frame() {
        framedWidth = Screen::width;
        framedHeight = Screen::height;
        const float aspect = static_cast<float>(Screen::width) / static_cast<float>(std::max(Screen::height, 1));
        const float halfView = std::tan(glm::radians(30.0f));
        const float distance =
            std::max(pictureSize.y * 1.25f / (2 * halfView), pictureSize.x * 1.25f / (2 * halfView * aspect));
        gameObject->localPosition = {0, 0, -std::max(distance, 0.5f)};
    }
    void Update() override {
        if (Screen::width != framedWidth || Screen::height != framedHeight) Frame();
    }

private:
    int framedWidth = 0, framedHeight = 0;
};
