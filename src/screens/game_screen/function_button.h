#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

#include "platform/scene/scene.h"

// A button of the finished panel: waits below its place and slides up by `distance` when shown.
class FunctionButton : public Component {
public:
    int32_t distance = 300;
    float duration = 0.25f;
    glm::vec3 saveInitPosition{0, 0, 0};
    bool startAnimateDisplay = false;
    int32_t totalFrameCount = -1;
    float moveStep = 0;
    float maxPositionY = 0;

    void AnimateDisplay();
    void HideButton();
    void UpdateDistance(int32_t newDistance);
    void OnTouchDown();

    void Awake() override;
    void Update() override;

private:
    bool placeSaved = false;
};
