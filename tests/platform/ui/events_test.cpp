/*
 * Feeds presses, moves, wheel turns and keys to canvases and checks which element, canvas or scene
 * reacts. Input is queued and takes effect in the next Frame, so tests that drive the pointer by
 * hand run one before reading a result. Engine and UiEvents keep state beyond one canvas, so the
 * loops over cases reset both before building anew. The later tests hand a parsed PointerScript to
 * HeadlessBackend and let the frames play it. Positions are screen pixels, with the centre at
 * (540, 960) and y pointing up.
 */
#include <gtest/gtest.h>

#include "platform/backends/headless/headless_backend.h"
#include "platform/core/file_system.h"
#include "platform/input/back_request.h"
#include "platform/input/keyboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_group.h"
#include "temp_folder.h"
#include "ui_fixture.h"

namespace {

class EventsTest : public UiTest {
protected:
    // The listener holds a reference to the caller's counter, so the counter has to live for as
    // long as the button can be clicked.
    Button* MakeButton(const std::string& name, SceneObject* parent, glm::vec2 pos, glm::vec2 size, int& clicks) {
        RectTransform* rt = Element(name, parent, pos, size);
        rt->gameObject->AddComponent<Image>();
        auto* b = rt->gameObject->AddComponent<Button>();
        b->AddListener([&clicks] { ++clicks; });
        return b;
    }
};

// Two overlapping buttons at the centre: "Back" first, "Front" over it.
TEST_F(EventsTest, TheTopmostElementInDrawOrderTakesThePress) {
    SceneObject* canvas = MakeCanvas();
    int back = 0, front = 0;
    MakeButton("Back", canvas, {0, 0}, {400, 400}, back);
    MakeButton("Front", canvas, {100, 0}, {200, 200}, front);
    // Back covers x from 340 to 740 and Front from 540 to 740, so 640 lies in both and 400 in Back
    // alone.
    Tap({640, 960});  // both
    Tap({400, 960});  // back only
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 1);
}

// One setting of a group's two switches, with the clicks that a single tap should bring to each
// button.
struct GroupCase {
    const char* caption;
    // Without blocksTouches the group's content gets no touch, even if interactive is set; without
    // interactive a blocking group still takes the touch, but its controls stay quiet.
    bool blocksTouches, interactive;
    int coverClicks, buttonBelowClicks;
};

// A cover (a button inside a UI group) over another button: what a tap at their centre reaches.
TEST_F(EventsTest, GroupsBlockTouchesOrLetThemThroughAndSwitchControlsOff) {
    const GroupCase cases[] = {
        {"shown: the cover takes it", true, true, 1, 0},
        {"blocking but not interactive: taken, nobody reacts", true, false, 0, 0},
        {"not blocking: it goes through to the button below", false, true, 0, 1},
        {"hidden: through", false, false, 0, 1},
    };
    for (const GroupCase& c : cases) {
        // Both resets come before the new canvas, so neither the elements nor the pointer state of
        // the previous case can affect this one.
        Engine::Instance().Reset();
        UiEvents::Reset();
        SceneObject* canvas = MakeCanvas();
        int below = 0, cover = 0;
        MakeButton("Below", canvas, {0, 0}, {200, 200}, below);
        // The panel is made after the lower button and so lies over it, as does the cover inside,
        // which is the larger of the two.
        RectTransform* panel = Element("Panel", canvas, {0, 0}, {1080, 1920});
        auto* group = panel->gameObject->AddComponent<UiGroup>();
        group->blocksTouches = c.blocksTouches;
        group->interactive = c.interactive;
        MakeButton("Cover", panel->gameObject, {0, 0}, {300, 300}, cover);
        Tap({540, 960});
        EXPECT_EQ(cover, c.coverClicks) << c.caption;
        EXPECT_EQ(below, c.buttonBelowClicks) << c.caption;
    }
}

// Where the pointer goes down and comes up, in screen pixels, and the clicks this should make.
struct ClickCase {
    const char* caption;
    glm::vec2 down, up;
    int clicks;
};

TEST_F(EventsTest, AClickNeedsPressAndReleaseInside) {
    // The button is 300 wide and high around (540, 960), so it ends at y 1110: (560, 970) is on it
    // and (540, 1300) is off.
    const ClickCase cases[] = {
        {"inside, inside", {540, 960}, {560, 970}, 1},
        {"inside, then off it", {540, 960}, {540, 1300}, 0},
        {"from outside onto it", {540, 1300}, {540, 960}, 0},
    };
    for (const ClickCase& c : cases) {
        Engine::Instance().Reset();
        UiEvents::Reset();
        SceneObject* canvas = MakeCanvas();
        int clicks = 0;
        MakeButton("Button", canvas, {0, 0}, {300, 300}, clicks);
        // Press, move and release each get a frame of their own, so the button meets them as
        // separate steps.
        Press(c.down);
        Frame();
        MoveTo(c.up);
        Frame();
        Release(c.up);
        Frame();
        EXPECT_EQ(clicks, c.clicks) << c.caption;
    }
}

TEST_F(EventsTest, APressedButtonLooksPressedOnlyWhileThePointerIsOverIt) {
    SceneObject* canvas = MakeCanvas();
    int clicks = 0;
    Button* b = MakeButton("Button", canvas, {0, 0}, {300, 300}, clicks);
    auto* image = b->gameObject->GetComponent<Image>();
    Press({540, 960});
    Frame();
    EXPECT_EQ(image->stateTint, b->tints.pressed);
    // The pointer is still held, but 1500 is above the button's upper edge at 1110, so the tint
    // falls back to normal before the release.
    MoveTo({540, 1500});
    Frame();
    EXPECT_EQ(image->stateTint, b->tints.normal);
    Release({540, 1500});
    Frame();
    // The field is simply set; the tint follows in the next frame.
    b->interactable = false;
    Frame();
    EXPECT_EQ(image->stateTint, b->tints.disabled);
}

// A list (vertical scroll view) with a button cell: a short tap clicks the cell; a drag past the
// threshold scrolls the list and the cell does not click.
TEST_F(EventsTest, ADragPastTheThresholdGoesToTheScrollViewUnderAButton) {
    SceneObject* canvas = MakeCanvas();
    RectTransform* view = Element("List", canvas, {0, 0}, {600, 800});
    view->gameObject->AddComponent<RectMask>();
    auto* scroll = view->gameObject->AddComponent<ScrollView>();
    scroll->horizontal = false;
    RectTransform* content = Element("Content", view->gameObject, {0, 0}, {0, 3000}, {0.5f, 1});
    // The content hangs from the view's top edge, so its anchored y starts at 0 and grows as the
    // list scrolls down.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    scroll->content = content;
    int clicks = 0;
    Button* cell = MakeButton("Cell", content->gameObject, {0, -100}, {500, 180}, clicks);
    // The cell is anchored to the content's top and moves along with it, which is why its place
    // has to be restored before the last tap.
    cell->gameObject->GetComponent<RectTransform>()->anchorMin = {0.5f, 1};
    cell->gameObject->GetComponent<RectTransform>()->anchorMax = {0.5f, 1};
    // The cell's centre: top of the view (1360) less 100.
    const glm::vec2 at{540, 1260};
    Press(at);
    Frame();
    // One pixel short of the threshold, the press still belongs to the cell.
    MoveTo(at + glm::vec2(0, UiEvents::ThresholdPixels() - 1));
    Frame();
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 0) << "below the threshold nothing scrolls";
    // This move passes the threshold and the drag begins here, so of the 300 pixels travelled just
    // the last 150 scroll the content.
    MoveTo(at + glm::vec2(0, 150));
    Frame();
    MoveTo(at + glm::vec2(0, 300));
    Frame();
    Release(at + glm::vec2(0, 300));
    Frame();
    EXPECT_EQ(clicks, 0);
    // The drag starts where it passed the threshold; from there the content follows the finger.
    EXPECT_GT(content->anchoredPosition().y, 150) << "150 while dragged, then a little further on its own";
    EXPECT_GT(scroll->velocity.y, 0) << "it keeps moving after the release";
    // Movement is stopped before the position is put back; the remaining velocity would otherwise
    // carry the cell away from the tap.
    scroll->StopMovement();
    content->SetAnchoredPosition({0, 0});
    Tap(at);
    EXPECT_EQ(clicks, 1) << "a tap on the same cell still clicks";
}

TEST_F(EventsTest, APressTakenByTheUiIsHiddenFromTheSceneBehindIt) {
    SceneObject* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton("Button", canvas, {0, 0}, {300, 300}, clicks);
    Press({540, 960});
    Frame();
    EXPECT_TRUE(Pointer::pressedThisFrame());
    EXPECT_FALSE(Pointer::pressedOutsideUi());
    EXPECT_FALSE(Pointer::heldOutsideUi());
    // The first press has to end before the second, or the pointer would still be held by the
    // button.
    Release({540, 960});
    Frame();
    // This is well outside the button, which starts at x 390 and y 810.
    Press({100, 100});
    Frame();
    EXPECT_TRUE(Pointer::pressedOutsideUi()) << "a press on no element belongs to the scene";
    EXPECT_TRUE(Pointer::heldOutsideUi());
}

TEST_F(EventsTest, ToggleFlipsOnClickAndSliderFollowsThePointer) {
    SceneObject* canvas = MakeCanvas();
    RectTransform* t = Element("Toggle", canvas, {0, 400}, {100, 100});
    auto* toggle = t->gameObject->AddComponent<Toggle>();
    RectTransform* check = Element("Check", t->gameObject, {0, 0}, {50, 50});
    toggle->checkmark = check->gameObject;
    // Every notification is recorded in order, so a doubled or missed one would show as well as a
    // wrong value.
    std::vector<bool> seen;
    toggle->onValueChanged = [&](bool on) { seen.push_back(on); };
    RectTransform* s = Element("Slider", canvas, {0, 0}, {800, 60});  // 140 .. 940 px
    auto* slider = s->gameObject->AddComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 10;
    RectTransform* fill = Element("Fill", s->gameObject, {0, 0}, {0, 0});
    slider->fill = fill;
    Frame();
    // The toggle starts off, and one frame is enough for it to hide its checkmark.
    EXPECT_FALSE(check->gameObject->activeSelf);
    // The toggle sits 400 above the centre, at y 1360.
    Tap({540, 1360});
    Tap({540, 1360});
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // The slider runs from 140 to 940 pixels: (340 - 140) / 800 is 0.25, which is 2.5 on a range
    // of 0 to 10.
    Press({340, 960});  // a quarter along
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    // The pointer leaves the slider while held; the value still follows it and stops at the
    // maximum.
    MoveTo({1000, 960});  // past the end
    Frame();
    Release({1000, 960});
    Frame();
    EXPECT_FLOAT_EQ(slider->value(), 10.0f);
    // The fill shows the value through its right anchor, as a fraction of the range: 10 of 10 is
    // 1.
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
}

TEST_F(EventsTest, KeysGoToTheTopmostListeningCanvasAndTheWheelToTheViewUnderThePointer) {
    SceneObject* below = MakeCanvas("Below");
    SceneObject* above = MakeCanvas("Above");
    // Both canvases listen for keys, so the higher sort order decides which one hears them.
    above->GetComponent<Canvas>()->sortOrder = 1;
    std::vector<std::string> belowKeys, aboveKeys;
    below->GetComponent<Canvas>()->onKey = [&](const std::string& k) { belowKeys.push_back(k); };
    above->GetComponent<Canvas>()->onKey = [&](const std::string& k) { aboveKeys.push_back(k); };
    RectTransform* view = Element("View", below, {0, 0}, {400, 400});
    auto* scroll = view->gameObject->AddComponent<ScrollView>();
    RectTransform* content = Element("Content", view->gameObject, {0, 0}, {400, 2000}, {0.5f, 1});
    content->pivot = {0.5f, 1};
    scroll->content = content;
    Keyboard::Queue("Escape");
    // The move is queued ahead of the wheel so that the pointer is over the view when the wheel
    // turn is handled.
    Pointer::Queue({Pointer::EventKind::Move, {540, 960}});
    Pointer::QueueWheel({0, -2});
    Frame();
    EXPECT_EQ(aboveKeys, std::vector<std::string>{"Escape"});
    EXPECT_TRUE(belowKeys.empty());
    EXPECT_GT(content->anchoredPosition().y, 0) << "the wheel towards the user scrolls down";
    // It glides there: two steps a moment later.
    for (int i = 0; i < 30; ++i) Frame();
    // The content is 2000 tall in a view of 400, which leaves 1600 units to scroll.
    EXPECT_FLOAT_EQ(content->anchoredPosition().y, 2 * scroll->wheelStep);
}

}  // namespace

namespace {

// Adds nothing to EventsTest; it gives the script tests a suite name of their own.
class ScriptTest : public EventsTest {};

TEST_F(ScriptTest, ScriptLinesTapElementsByNameAndPressKeys) {
    std::string error;
    // A failed Parse gives an empty result and puts the reason, with the line it stopped at, into
    // error.
    EXPECT_FALSE(PointerScript::Parse("3 tap\n", error)) << "a tap needs a name";
    EXPECT_NE(error.find("line 1"), std::string::npos);
    EXPECT_FALSE(PointerScript::Parse("3 key Escape Return\n", error));
    const auto script =
        PointerScript::Parse("# comment\n2 tap Buttons/Play\n3 tap Missing\n4 key Escape\n5 down 1 2\n", error);
    ASSERT_TRUE(script) << error;
    // Five lines went in, but the comment is not a step.
    ASSERT_EQ(script->steps.size(), 4u);

    SceneObject* canvas = MakeCanvas();
    RectTransform* buttons = Element("Buttons", canvas, {0, 0}, {1080, 400});
    int clicks = 0, decoy = 0;
    MakeButton("Play", buttons->gameObject, {-300, 0}, {200, 100}, clicks);
    // Another "Play" that is not under "Buttons", and a "Display" whose name only ends the same.
    MakeButton("Play", canvas, {0, -600}, {200, 100}, decoy);
    MakeButton("Display", buttons->gameObject, {300, 0}, {200, 100}, decoy);
    std::vector<std::string> keys;
    canvas->GetComponent<Canvas>()->onKey = [&](const std::string& k) { keys.push_back(k); };
    HeadlessBackend::UsePointerScript(*script);
    // Six frames go past the last step, at frame 5. The tap on a missing name at frame 3 does not
    // stop the script: the key of frame 4 still has to arrive.
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(decoy, 0);
    EXPECT_EQ(keys, std::vector<std::string>{"Escape"});
}

// A key that means back is also the platform's back, for the frame it comes in and for its first
// reader only; other keys are not.
TEST_F(ScriptTest, AScriptedEscapeIsABackForOneFrame) {
    std::string error;
    const auto keys = PointerScript::Parse("2 key Escape\n4 key A\n6 key Return\n", error);
    ASSERT_TRUE(keys) << error;
    HeadlessBackend::UsePointerScript(*keys);
    std::vector<bool> backs;
    for (int i = 0; i < 7; ++i) {
        Frame();
        // Looking at pending does not take the request, so the false in the third frame shows that
        // it lapses without a reader.
        backs.push_back(BackRequest::pending());
    }
    // Frame 2 is index 1 here; the A of frame 4 and the Return of frame 6 leave no trace.
    EXPECT_EQ(backs, (std::vector<bool>{false, true, false, false, false, false, false}));
    // A back queued from code can be read once the next frame has begun.
    BackRequest::Queue();
    Frame();
    EXPECT_TRUE(BackRequest::Take());
    EXPECT_FALSE(BackRequest::Take()) << "taken once";
    EXPECT_TRUE(BackRequest::IsBackKey("AC Back")) << "a phone keyboard's back key, as SDL names it";
}

// A wait holds the script until a tap would reach the element; the later steps keep their distance
// to it, a file the test makes lets the next wait go, and the screenshot and the end reach the backend.
TEST_F(ScriptTest, WaitsHoldTheScriptUntilTheElementCanBeTappedOrTheFileExists) {
    TempFolder folder;
    const std::string signal = (folder.path / "go").string();
    std::string error;
    // Written out of order on purpose: steps run by frame.
    const auto script = PointerScript::Parse("3 tap Play\n2 wait Play\n2 shot " + (folder.path / "a.png").string() +
                                                 "\n5 wait-file " + signal + "\n6 tap Play\n7 quit\n",
                                             error);
    ASSERT_TRUE(script) << error;
    // The number of arguments is checked: quit takes none, and each of the two waits takes exactly
    // one.
    EXPECT_FALSE(PointerScript::Parse("3 quit now\n", error));
    EXPECT_FALSE(PointerScript::Parse("3 wait\n", error));
    EXPECT_FALSE(PointerScript::Parse("3 wait-file a b\n", error));

    SceneObject* canvas = MakeCanvas();
    int clicks = 0, coverClicks = 0;
    MakeButton("Play", canvas, {0, 0}, {200, 100}, clicks);
    // The cover is made after Play and so lies over it; while its group blocks touches, no tap can
    // reach the button.
    RectTransform* cover = Element("Cover", canvas, {0, 0}, {1080, 1920});
    auto* group = cover->gameObject->AddComponent<UiGroup>();
    cover->gameObject->AddComponent<Image>();
    cover->gameObject->AddComponent<Button>()->AddListener([&] { ++coverClicks; });
    std::vector<std::string> shots;
    long long quitAt = -1, clickedAt = -1, secondClickAt = -1;
    // These hooks outlive the test but capture its locals by reference, so they are set to null
    // after the loop.
    PointerScript::requestShot = [&](const std::string& path) { shots.push_back(path); };
    PointerScript::requestQuit = [&] { quitAt = Engine::Instance().frameCount(); };
    HeadlessBackend::UsePointerScript(*script);
    for (int frame = 1; frame <= 40; ++frame) {
        // The change is made before Frame, so the script sees it in the same frame; the file below
        // works alike.
        if (frame == 10) group->blocksTouches = false;  // the cover fades out
        if (frame == 20) FileSystem::WriteAllText(signal, "");
        Frame();
        if (clicks == 1 && clickedAt < 0) clickedAt = frame;
        if (clicks == 2 && secondClickAt < 0) secondClickAt = frame;
        if (frame == 15) {
            // The step is named by the frame written in the script, 5, although the first wait has
            // already pushed it back to 13.
            EXPECT_EQ(Engine::Instance().Script().Waiting(), "frame 5: wait-file " + signal);
        }
    }
    PointerScript::requestShot = nullptr;
    PointerScript::requestQuit = nullptr;
    EXPECT_EQ(coverClicks, 0) << "nothing was tapped while the cover took the touches";
    EXPECT_EQ(clicks, 2);
    // Frame 10 lifts the cover before its input step: the wait ends there and the tap comes a frame later.
    EXPECT_EQ(clickedAt, 11);
    // The first wait ends at frame 10 instead of 2, a delay of 8, so the tap written for 3 comes
    // at 11. The file wait ends at 20 instead of 5, a delay of 15, so the steps for 6 and 7 run at
    // 21 and 22.
    EXPECT_EQ(secondClickAt, 21);
    EXPECT_EQ(quitAt, 22);
    EXPECT_EQ(shots, std::vector<std::string>{(folder.path / "a.png").string()});
    // An empty text means that nothing holds the script any more.
    EXPECT_EQ(Engine::Instance().Script().Waiting(), "");
}

}  // namespace
