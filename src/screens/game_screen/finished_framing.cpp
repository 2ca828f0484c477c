#include "screens/game_screen/finished_framing.h"

#include <algorithm>
#include <cmath>

#include "game/puzzle/picture_framing.h"
#include "platform/core/screen.h"
#include "platform/scene/components.h"

// Room left around the picture inside its box, as with the usual framing.
static constexpr float MARGIN = 1.08f;
// The least share of the screen's height worth framing the picture into.
static constexpr float MIN_BAND = 0.25f;

glm::vec3 FinishedFraming::CameraFor(glm::vec2 size, glm::vec2 boxMin, glm::vec2 boxMax, glm::vec2 screen,
                                     float fovDegrees) {
    screen = glm::max(screen, glm::vec2(1));
    const float tanV = std::tan(glm::radians(fovDegrees * 0.5f));
    const float tanH = tanV * screen.x / screen.y;
    // The box in the screen's -1..1 coordinates.
    const glm::vec2 lo = boxMin / screen * 2.0f - 1.0f, hi = boxMax / screen * 2.0f - 1.0f;
    const glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-3f));
    const float distance = std::max({size.y * MARGIN / (tanV * span.y), size.x * MARGIN / (tanH * span.x), 0.5f});
    const glm::vec2 centre = (lo + hi) * 0.5f;
    // Moving the camera down raises the picture on screen.
    return {-centre.x * distance * tanH, -centre.y * distance * tanV, -distance};
}

void FinishedFraming::Frame() {
    enabled = true;
    framedWidth = Screen::width;
    framedHeight = Screen::height;
    if (band) band(boxMin, boxMax);
    auto* usual = gameObject->GetComponent<FramePicture>();
    // A screen too short for a picture above the panel keeps the usual framing.
    const bool room = boxMax.y - boxMin.y >= MIN_BAND * static_cast<float>(Screen::height) && boxMax.x > boxMin.x;
    if (usual) usual->enabled = !room;
    if (!room) {
        if (usual) usual->Frame();
        return;
    }
    const auto* camera = gameObject->GetComponent<Camera>();
    gameObject->localPosition = CameraFor({pictureSize.x, pictureSize.y}, boxMin, boxMax,
                                          {static_cast<float>(Screen::width), static_cast<float>(Screen::height)},
                                          camera ? camera->fieldOfView : 60.0f);
}

void FinishedFraming::Release() {
    enabled = false;
    if (auto* usual = gameObject->GetComponent<FramePicture>()) {
        usual->enabled = true;
        usual->Frame();
    }
}

void FinishedFraming::Update() {
    if (!enabled) return;
    // The panel's place can still settle after it shows (its first layout, a resize).
    glm::vec2 min = boxMin, max = boxMax;
    if (band) band(min, max);
    if (Screen::width != framedWidth || Screen::height != framedHeight || min != boxMin || max != boxMax) Frame();
}
