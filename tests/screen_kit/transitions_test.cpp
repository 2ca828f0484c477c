/*
 * Steps the fading and sliding components frame by frame and compares opacity, position and touch
 * flags with values worked out from frame counts. The components turn their duration into a whole
 * number of frames in their first frame, so a test sets durations and positions, runs one DT, and
 * only then starts an animation. The cover blocks touches from the start of a fade-in until it is
 * fully clear, while a fade panel changes its flags at the end of a fade.
 */
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_group.h"
#include "screen_kit/transitions.h"
#include "screens_fixture.h"

namespace {

class TransitionsTest : public ScreensTest {
protected:
    // Stretches over the whole parent: the anchors span it and the size adds nothing. The button
    // and the cover thus share one area, and a tap on the button has to get through the cover.
    SceneObject* Element(const std::string& name, SceneObject* parent) {
        SceneObject* o = Scene::Current().CreateObject(name, parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        return o;
    }
};

TEST_F(TransitionsTest, TheCoverReversesFromWhereItStandsAndBlocksUntilClear) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* button = Element("Button", canvas);
    button->AddComponent<Image>();
    int clicks = 0;
    button->AddComponent<Button>()->AddListener([&] { ++clicks; });
    std::string error;
    SceneObject* cover = UiLayout::Instantiate("cover.json", canvas, error);
    ASSERT_TRUE(cover) << error;
    auto* group = cover->GetComponent<UiGroup>();
    group->Hide();
    auto* controller = cover->AddComponent<PanelBlockTouchController>();
    Run(DT);
    // 0.3 s at 0.02 s a frame.
    EXPECT_EQ(controller->fadeFrameCount, 15);

    Tap(button);
    EXPECT_EQ(clicks, 1) << "a clear cover lets taps through";
    PanelBlockTouchController::AnimateFadeIn();
    EXPECT_TRUE(group->blocksTouches) << "blocking starts at once";
    // Six of 15 frames give an opacity of 0.4. The fade-out then takes 1/15 off that, down to
    // 5/15, instead of starting again from 1.
    Run(6 * DT);
    const float reached = group->alpha();
    EXPECT_NEAR(reached, 6.0f / 15, 1e-4);
    PanelBlockTouchController::AnimateFadeOut();
    Run(DT);
    EXPECT_NEAR(group->alpha(), reached - 1.0f / 15, 1e-4) << "the fade-out starts from the fade-in's opacity";
    // Goes from 5/15 down to 1/15, the last step still visible, which is where the next tap
    // begins.
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_GT(group->alpha(), 0);
        EXPECT_TRUE(group->blocksTouches && group->interactive);
        Run(DT);
    }
    Tap(button);
    EXPECT_EQ(clicks, 1) << "still blocked while any of the cover shows";
    Run(0.2);
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(group->blocksTouches);
    Tap(button);
    EXPECT_EQ(clicks, 2);
}

TEST_F(TransitionsTest, AFadePanelSwitchesItsFlagsOnlyWhenAFadeCompletes) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* panel = Element("Panel", canvas);
    auto* group = panel->AddComponent<UiGroup>();
    group->Hide();
    auto* fade = panel->AddComponent<FadePanel>();
    // Set before the first frame, where 0.1 s at 0.02 s a frame becomes 5 frames of 0.2 each.
    fade->duration = 0.1f;
    Run(DT);
    EXPECT_EQ(fade->totalFrameCount, 5);
    fade->FadeIn();
    Run(4 * DT);
    EXPECT_NEAR(group->alpha(), 0.8f, 1e-4);
    EXPECT_FALSE(group->blocksTouches);
    // One frame more than the fade needs, so the opacity must stop at exactly 1.
    Run(2 * DT);
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(group->blocksTouches && group->interactive);
    fade->FadeOut();
    Run(DT);
    EXPECT_TRUE(group->blocksTouches);
    Run(5 * DT);
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(group->blocksTouches || group->interactive);
    // Takes effect at once, with no frame in between.
    fade->ShowPanel();
    EXPECT_EQ(group->alpha(), 1.0f);
}

TEST_F(TransitionsTest, FadeAnimationScriptFadesOutFromHalfAndInOverASecond) {
    SceneObject* canvas = MakeCanvas();
    SceneObject* element = Element("Panel", canvas);
    auto* group = element->AddComponent<UiGroup>();
    auto* fade = element->AddComponent<FadeAnimationScript>();
    Run(DT);
    ASSERT_EQ(group->alpha(), 1.0f);
    fade->FadeOut();
    EXPECT_EQ(group->alpha(), 0.5f) << "halves at once";
    // The opacity falls by 0.02 a frame from the halved value: 0.5 - 0.24 = 0.26. The next 0.28 s
    // would pass zero, and it must stop there.
    Run(0.24);
    EXPECT_NEAR(group->alpha(), 0.26f, 1e-3);
    Run(0.28);
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(fade->Fading());

    fade->FadeIn();
    EXPECT_EQ(group->alpha(), 0.0f);
    Run(0.5);
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-3);
    Run(0.52);
    EXPECT_EQ(group->alpha(), 1.0f);

    // Without a group on the element nothing fades.
    SceneObject* bare = Element("Bare", canvas);
    auto* loose = bare->AddComponent<FadeAnimationScript>();
    loose->FadeOut();
    EXPECT_EQ(bare->opacity, 1.0f);
    EXPECT_FALSE(loose->Fading());
}

TEST_F(TransitionsTest, TheContinuePanelTravelsTheSafeAreaDistanceAndPlaysOnlyForARecord) {
    // The panel measures its travel from the safe area in its first frame, so these come before
    // it.
    Screen::safeY = 40;
    Screen::safeHeight = 800;
    SceneObject* canvas = MakeCanvas();
    SceneObject* backdrop = Element("Backdrop", canvas);
    backdrop->activeSelf = false;
    SceneObject* panel = Element("Panel", canvas);
    panel->localPosition.y = -500;
    auto* c = panel->AddComponent<PanelContinueController>();
    c->panelBlockTouch = backdrop;
    c->animateDuration = 0.1f;
    std::vector<float> plays;
    PanelContinueController::playGame = [&](float delay) { plays.push_back(delay); };
    Run(DT);
    // Screen is global, so it is put back as soon as the panel has measured. The later moves rely
    // on the stored distance.
    Screen::safeY = 0;
    Screen::safeHeight = 0;
    // 960 - 800 - 40 = 120 pixels below the safe area, on a 540-pixel screen 1080 units wide.
    EXPECT_EQ(c->moveDistance, 300 + 240);
    EXPECT_EQ(c->totalFrameCount, 5);
    EXPECT_EQ(c->startPositionY, -500.0f);
    // The start plus the distance: -500 + 540 = 40.
    EXPECT_EQ(c->maxLocationY, 40.0f);

    c->OnButtonContinueClicked();
    EXPECT_TRUE(plays.empty()) << "nothing picked yet";
    GameData picture;
    picture.itemID = 7;
    c->OnGameItemSelected(picture, nullptr);
    EXPECT_TRUE(backdrop->activeSelf);
    Run(2 * DT);
    // 540 units in 5 frames is 108 a frame. Seven frames run in all, two more than needed, to show
    // that the panel does not overshoot.
    EXPECT_NEAR(panel->localPosition.y, -500 + 2 * 108, 1e-3);
    Run(5 * DT);
    EXPECT_EQ(panel->localPosition.y, 40.0f) << "stops exactly at the top";
    // Cleared by hand so that the replay button's change can be seen; continue must then clear it
    // again.
    GlobalGameState::requestReplay = false;
    c->OnButtonReplayClicked();
    EXPECT_TRUE(GlobalGameState::requestReplay);
    c->OnButtonContinueClicked();
    EXPECT_FALSE(GlobalGameState::requestReplay);
    EXPECT_EQ(plays, (std::vector<float>{0, 0}));

    c->OnCancel();
    EXPECT_FALSE(backdrop->activeSelf);
    EXPECT_FALSE(c->selectedItem);
    Run(10 * DT);
    EXPECT_EQ(panel->localPosition.y, -500.0f);
    // The cancel dropped the picked item, so this click starts nothing and the count stays at the
    // two earlier plays.
    c->OnButtonReplayClicked();
    EXPECT_EQ(plays.size(), 2u) << "forgotten with the cancel";
    // The static callback refers to the local list of plays and must not outlive this test.
    PanelContinueController::playGame = nullptr;
}

}  // namespace
