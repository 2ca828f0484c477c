#include <cmath>

#include <gtest/gtest.h>
#include <glm/trigonometric.hpp>

#include "screens/game_screen/finished_framing.h"

namespace {

// Where a point of the picture (at z 0) lands on the screen, in pixels, for a camera at `camera`
// looking along +z with a vertical field of `fov` degrees.
glm::vec2 Project(glm::vec2 point, glm::vec3 camera, glm::vec2 screen, float fov) {
    const float distance = -camera.z;
    const float tanV = std::tan(glm::radians(fov * 0.5f));
    const float tanH = tanV * screen.x / screen.y;
    const glm::vec2 ndc = {(point.x - camera.x) / (distance * tanH), (point.y - camera.y) / (distance * tanV)};
    return (ndc + 1.0f) * 0.5f * screen;
}

// The picture fits its box (whole, with its margin) and fills it along one side, whatever the
// screen's shape, the picture's shape and where the box lies.
TEST(FinishedFramingTest, ThePictureFillsTheBoxItIsGiven) {
    struct Case {
        const char* name;
        glm::vec2 picture, screen, boxMin, boxMax;
    };
    const Case cases[] = {
        {"phone, portrait picture above the panel", {3, 4}, {540, 960}, {0, 400}, {540, 940}},
        {"tablet, portrait picture above the panel", {3, 4}, {768, 1024}, {0, 420}, {768, 1004}},
        {"phone, wide picture", {16, 9}, {540, 960}, {0, 400}, {540, 940}},
        {"landscape window, the canvas a centred column", {1, 1}, {1280, 720}, {438, 300}, {842, 700}},
        {"the whole screen", {1, 1}, {540, 960}, {0, 0}, {540, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 camera = FinishedFraming::CameraFor(c.picture, c.boxMin, c.boxMax, c.screen, 60);
        const glm::vec2 lo = Project(-c.picture * 0.5f, camera, c.screen, 60);
        const glm::vec2 hi = Project(c.picture * 0.5f, camera, c.screen, 60);
        EXPECT_GE(lo.x, c.boxMin.x - 0.01f);
        EXPECT_GE(lo.y, c.boxMin.y - 0.01f);
        EXPECT_LE(hi.x, c.boxMax.x + 0.01f);
        EXPECT_LE(hi.y, c.boxMax.y + 0.01f);
        // Centred in the box.
        EXPECT_NEAR((lo.x + hi.x) * 0.5f, (c.boxMin.x + c.boxMax.x) * 0.5f, 0.5f);
        EXPECT_NEAR((lo.y + hi.y) * 0.5f, (c.boxMin.y + c.boxMax.y) * 0.5f, 0.5f);
        const glm::vec2 share = (hi - lo) / (c.boxMax - c.boxMin);
        EXPECT_GT(std::max(share.x, share.y), 0.9f) << "the picture fills its box along one side";
    }
}

}  // namespace
