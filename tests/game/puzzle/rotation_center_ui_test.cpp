/*
 * Puts a splittable picture and a UI button into one scene and sends the same drag to each, to
 * check which of them the press belongs to. Each case resets the engine and game state, builds the
 * scene, waits until the picture accepts rotation, then feeds press, moves and release in separate
 * frames. Comparing the root's rotation before and after shows whether the drag turned it.
 */
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "game/puzzle/rotation_center.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/input/pointer.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/image.h"
#include "vector_import/reader/global_settings.h"

namespace {

const char* PICTURE =
    "<svg><polygon points='0,0 40,0 0,30' fill='#ff0000'/><polygon points='40,0 40,30 0,30' "
    "fill='#00ff00'/></svg>";

class NoEnd : public PuzzleEndListener {
public:
    void GameEnd() override {}
};

// A button over the cloud (the lower half of the screen) must not let its presses turn the cloud.
TEST(RotationCenterUiTest, ADragThatStartsOnAButtonDoesNotTurnTheCloud) {
    struct Case {
        const char* caption;
        glm::vec2 start;
        // The true case proves that this drag can turn the picture, so the false case cannot pass
        // merely because nothing moves.
        bool turns;
    } cases[] = {{"on the button", {270, 200}, false}, {"beside it, over the cloud", {270, 700}, true}};
    for (const Case& c : cases) {
        Engine::Instance().Reset();
        UiEvents::Reset();
        Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
        GlobalGameState::ResetForTests();
        GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
        Screen::width = 540;
        Screen::height = 960;
        NoEnd ender;
        RotationCenter::gameController = RotationCenter::tutController = &ender;
        Scene& scene = Scene::Current();
        SceneObject* camera = scene.CreateObject("camera");
        camera->localPosition = {0, 0, -10};
        camera->AddComponent<Camera>();
        SceneObject* root = scene.CreateObject("root");
        SceneObject* picture = scene.CreateObject("picture", root);
        picture->AddComponent<SpriteMask>();
        auto* center = root->AddComponent<RotationCenter>();
        center->imageSR = picture->AddComponent<SpriteRenderer>();
        // The canvas comes after the cloud: the UI still sees the press first.
        SceneObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        SceneObject* button = scene.CreateObject("Button", canvas);
        auto* rt = button->AddComponent<RectTransform>();
        // With a zero sizeDelta the anchors alone set the size: full width and y from 0 to 480 of
        // 960, so the start at y 200 hits the button and the one at y 700 misses it.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 0.5f};
        rt->sizeDelta = {0, 0};
        button->AddComponent<Image>();
        button->AddComponent<Button>();

        center->SplitTutorialImage(PICTURE, 0);
        // Waits at most 200 steps of 0.02 s, 4 s of engine time; a picture that never gets ready
        // fails the assertion below instead of hanging.
        for (int i = 0; i < 200 && !(center->started && center->canRotate); ++i) Engine::Instance().Step(0.02);
        ASSERT_TRUE(center->started && center->canRotate) << c.caption;
        const glm::quat before = root->rotation();
        Pointer::Queue({Pointer::EventKind::Down, c.start});
        Engine::Instance().Step(1.0 / 60);
        for (int i = 1; i <= 5; ++i) {
            // Offsets count from the start, not the last move: x runs from 300 to 420 and stays on
            // the 540 wide screen.
            Pointer::Queue({Pointer::EventKind::Move, c.start + glm::vec2(30.0f * i, 0)});
            Engine::Instance().Step(1.0 / 60);
        }
        Pointer::Queue({Pointer::EventKind::Up, c.start + glm::vec2(150, 0)});
        Engine::Instance().Step(1.0 / 60);
        EXPECT_EQ(root->rotation() != before, c.turns) << c.caption;
        // Both static pointers refer to ender, which dies with this pass of the loop.
        RotationCenter::gameController = RotationCenter::tutController = nullptr;
        Engine::Instance().Reset();
        GlobalGameState::ResetForTests();
    }
}

}  // namespace
