/*
 * Runs the real SDL and GL backend for two frames over a small UI tree, then judges the result
 * from the pixels read back and the number of UI draw calls. The scene and engine are shared
 * global state, so the engine is reset before the tree is built and again after the backend
 * closes. Both readings are taken while the backend is still open.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/backends/sdl_gl/desktop_backend.h"
#include "platform/core/screen.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"

namespace {

// The position is the offset of the element's centre from its parent's centre, y upwards: {-50,
// 50} in the 200 x 200 canvas puts the centre at (50, 150).
RectTransform* Element(SceneObject* parent, glm::vec2 pos, glm::vec2 size) {
    SceneObject* o = Scene::Current().CreateObject("e", parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(pos);
    return rt;
}

// A 200 x 200 window over a black scene: a half-transparent white square, a masked red bar whose
// right half lies outside its mask, a decoded picture and a word.
TEST(SdlGlUiTest, TheUiDrawsOverTheSceneCutByItsMasksInFewCalls) {
    Engine::Instance().Reset();
    DesktopBackend backend;
    DesktopBackend::Options options;
    options.width = options.height = 200;
    options.vsync = false;
    options.fixedDeltaTime = 1.0 / 60;
    // Bounds the loop, so that Run() returns without a quit event.
    options.maxFrames = 2;
    std::string error;
    ASSERT_TRUE(backend.Open(options, error)) << error;
    ASSERT_EQ(Screen::width, 200);

    SceneObject* canvas = Scene::Current().CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>()->referenceWidth = 200;  // a unit a pixel
    Scene::Current().CreateObject("camera")->AddComponent<Camera>();
    RectTransform* square = Element(canvas, {-50, 50}, {60, 60});  // 20..80 x 120..180 from the bottom
    square->gameObject->AddComponent<Image>()->color = {1, 1, 1, 0.5f};
    RectTransform* mask = Element(canvas, {25, -50}, {50, 40});  // 100..150 x 30..70
    mask->gameObject->AddComponent<RectMask>();
    // A child of the mask, so its offset counts from the mask's centre (125, 50): the bar spans
    // 100..200 x 40..60, and only 100..150 may show.
    Element(mask->gameObject, {25, 0}, {100, 20})->gameObject->AddComponent<Image>()->color = {1, 0, 0, 1};
    auto picture = std::make_shared<Texture>();
    picture->width = picture->height = 2;
    // Four opaque green RGBA pixels, all alike, so scaling 2 x 2 up to 40 x 40 cannot change the
    // colour sampled.
    picture->pixels = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    Element(canvas, {50, 50}, {40, 40})->gameObject->AddComponent<RawImage>()->texture =
        picture;  // 130..170 x 130..170
    auto* word = Element(canvas, {-50, -60}, {80, 30})->gameObject->AddComponent<Text>();
    word->text = "UI";
    word->style.size = 24;

    backend.Run();
    const Texture image = backend.ReadPixels();
    const auto at = [&](int x, int yFromBottom) {
        // Rows are stored from the top while the layout counts from the bottom: y 150 reads row
        // 200 - 1 - 150 = 49.
        const uint8_t* c = image.Pixel(x, image.height - 1 - yFromBottom);
        return std::vector<int>{c[0], c[1], c[2]};
    };
    const std::vector<int> grey = at(50, 150);
    EXPECT_NEAR(grey[0], 128, 2) << "half-transparent white over black";
    EXPECT_EQ(at(120, 50), (std::vector<int>{255, 0, 0})) << "inside the mask";
    EXPECT_EQ(at(160, 50), (std::vector<int>{0, 0, 0})) << "the bar goes on outside the mask, cut off";
    EXPECT_EQ(at(150, 150), (std::vector<int>{0, 255, 0}));
    int lit = 0;
    // The word's own rectangle: centre (50, 40), size 80 x 30.
    for (int y = 25; y < 55; ++y) {
        for (int x = 10; x < 90; ++x) lit += at(x, y)[0] > 128;
    }
    EXPECT_GT(lit, 20) << "the word is drawn";
    // Square | bar under the mask | picture | word back in the atlas: four calls.
    EXPECT_EQ(backend.UiDrawCalls(), 4);
    backend.Close();
    Engine::Instance().Reset();
}

}  // namespace
