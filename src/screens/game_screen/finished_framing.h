#pragma once

#include <functional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/scene.h"

// While the finished panel is up, the solved picture is framed in the part of the screen the
// panel leaves free (a box in pixels, origin bottom left), not in the whole screen: the reveal
// stays in sight. It stands in for the camera's usual framing and hands back to it when it goes.
class FinishedFraming : public Component {
public:
    glm::vec3 pictureSize{1, 1, 0};
    // The free box, in pixels; worked out again by `band` every frame, framed again when it moves.
    glm::vec2 boxMin{0, 0}, boxMax{1, 1};
    // Where the free box lies, from the UI's last layout.
    std::function<void(glm::vec2& min, glm::vec2& max)> band;

    // The camera's place for a picture of `size` centred on the origin to fill `boxMin`..`boxMax`
    // (with a margin) of a `screen` of pixels, seen with a vertical field of `fovDegrees`.
    static glm::vec3 CameraFor(glm::vec2 size, glm::vec2 boxMin, glm::vec2 boxMax, glm::vec2 screen, float fovDegrees);

    // Takes over from the camera's usual framing (on the same object) and frames into the box.
    void Frame();
    // Gives the framing back to the usual one.
    void Release();
    void Update() override;

private:
    int framedWidth = 0, framedHeight = 0;
};
