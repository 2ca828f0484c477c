/*
 * Plays the dialogs, toasts and back handling of a screen through simulated time and checks what a
 * player would see and be able to press. One fixture puts a bare dialog manager on a canvas, the
 * other installs the whole screen kit and counts where each back ends up. Tests call the static
 * functions of the manager, let frames pass, then read opacities, animator parameters and the
 * panel's group from the live scene. Showing and hiding take time, so the order is call, run,
 * check; a check made too early sees a dialog still on its way in or out.
 */
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "platform/anim/animator.h"
#include "platform/input/back_request.h"
#include "platform/input/keyboard.h"
#include "platform/os/sample_video_overlay.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "screen_kit/back_navigation.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/screen_kit.h"
#include "screen_kit/transitions.h"
#include "screens_fixture.h"

namespace {

// Has the dialog manager but no back navigation and no cover, so whatever opens or closes the
// panel here comes from the manager's own calls and buttons.
class DialogsTest : public ScreensTest {
protected:
    // The canvas comes first because the manager is created on it. The assertion stops the setup
    // before a null manager is read for its group, and the closing frame lets the new components
    // run once before a test makes its first call.
    void SetUp() override {
        ScreensTest::SetUp();
        canvas = MakeCanvas();
        std::string error;
        manager = DialogManager::Create(canvas, error);
        ASSERT_TRUE(manager) << error;
        panel = manager->gameObject->GetComponent<UiGroup>();
        Run(DT);
    }
    // Searched anew at each call and never kept: the toast object is removed after its hide, so a
    // stored pointer would dangle. Null means no toast is up, which the tests use as their check.
    SceneObject* Toast() const { return UiLayout::Find(canvas, "Toast"); }
    // True only for a panel that is fully open. One that is half faded, or has just one of its
    // flags on, already counts as not shown, so a test that needs it completely gone checks for an
    // alpha of 0 as well.
    bool PanelShown() const { return panel->alpha() == 1 && panel->blocksTouches && panel->interactive; }

    SceneObject* canvas = nullptr;
    DialogManager* manager = nullptr;
    UiGroup* panel = nullptr;
};

// Each threshold is sampled from both sides, a few frames apart. The runs add up to 1.96, 2.02,
// 2.44 and 2.52 s, which brackets the start of the hide at 2 s and the removal at 2.5 s.
TEST_F(DialogsTest, AToastShowsForItsLengthThenHidesAndIsGoneHalfASecondLater) {
    DialogManager::ShowToast(GlobalConstant::ErrorRewardAdNotAvailable, 2);
    ASSERT_TRUE(Toast());
    EXPECT_EQ(UiLayout::Find<Text>(Toast(), "Title")->text, GlobalConstant::ErrorRewardAdNotAvailable);
    EXPECT_FALSE(PanelShown()) << "a toast does not open the dialog panel";
    Run(1.96);
    EXPECT_EQ(Toast()->GetComponent<Animator>()->CurrentState(), "Show");
    EXPECT_EQ(Toast()->opacity, 1.0f);
    Run(0.06);
    EXPECT_EQ(Toast()->GetComponent<Animator>()->CurrentState(), "Hide") << "hiding starts at 2 s";
    Run(0.42);
    EXPECT_TRUE(Toast()) << "still there at 2.44 s";
    Run(0.08);
    EXPECT_FALSE(Toast()) << "gone at 2.5 s";
}

// Toasts share one place on screen: one asked for while another is up waits until that one has
// gone, and then shows for its own length.
TEST_F(DialogsTest, ToastsTakeTurnsAndEachKeepsItsTextAndLength) {
    // Times are seconds from the start of the case. The asks must be listed in rising order, since
    // the loop walks them with a single index and would hold back an early one placed after a late
    // one.
    struct Ask {
        double at;
        const char* text;
        float length;
    };
    struct Seen {
        std::string text;
        double from, to;  // when it came and when it was gone
    };
    struct Case {
        const char* caption;
        std::vector<Ask> asks;
        std::vector<Seen> seen;
    };
    // A toast is gone 0.5 s after its length has passed, and the next one starts there. For three
    // at once: a leaves at 1 + 0.5 = 1.5, b at 1.5 + 0.5 + 0.5 = 2.5, c at 2.5 + 1 + 0.5 = 4. In
    // the last case b is asked for twice but expected once: a text that is already waiting is not
    // queued again.
    const Case cases[] = {
        {"alone", {{0, "a", 2}}, {{"a", 0, 2.5}}},
        // The finished panel's Instagram share without the app, then the hashtag copied.
        {"two in a row",
         {{0, "Instagram is not installed", 2}, {0.5, "#Shardlume copied to the clipboard.", 1.5f}},
         {{"Instagram is not installed", 0, 2.5}, {"#Shardlume copied to the clipboard.", 2.5, 4.5}}},
        {"the first gone before the second", {{0, "a", 1}, {2, "b", 1}}, {{"a", 0, 1.5}, {"b", 2, 3.5}}},
        {"asked while the first hides", {{0, "a", 1}, {1.2, "b", 1}}, {{"a", 0, 1.5}, {"b", 1.5, 3}}},
        {"three at once", {{0, "a", 1}, {0, "b", 0.5f}, {0, "c", 1}}, {{"a", 0, 1.5}, {"b", 1.5, 2.5}, {"c", 2.5, 4}}},
        {"the same text waiting twice", {{0, "a", 1}, {0.1, "b", 1}, {0.2, "b", 1}}, {{"a", 0, 1.5}, {"b", 1.5, 3}}},
    };
    // The cases share one canvas and manager. Each runs 300 frames, 6 s, while the longest is over
    // at 4.5 s, so no toast is left to spill into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        std::vector<Seen> seen;
        SceneObject* last = nullptr;
        size_t next = 0, most = 0;
        double now = 0;
        for (int frame = 0; frame < 300; ++frame, now += DT) {
            // The clock is a running sum of DT and can land a hair below 0.5 or 1.2; the small
            // margin keeps such an ask from going out a frame late. The inner loop sends all asks
            // that are due, so three at time 0 go out in the same frame.
            for (; next < c.asks.size() && c.asks[next].at <= now + 1e-9; ++next)
                DialogManager::ShowToast(c.asks[next].text, c.asks[next].length);
            // Walks the children instead of using Find, which returns a single object and would
            // hide a second toast shown at the same time.
            std::vector<SceneObject*> toasts;
            for (SceneObject* o : canvas->children())
                if (o->name == "Toast") toasts.push_back(o);
            most = std::max(most, toasts.size());
            SceneObject* toast = toasts.empty() ? nullptr : toasts[0];
            // A change of object, not of text, marks the end of one toast and the start of the
            // next. When one follows another directly, both get the same time.
            if (toast != last) {
                if (last) seen.back().to = now;
                // The -1 stands until the toast is seen to go. One that never leaves keeps it and
                // fails the comparison of end times.
                if (toast) seen.push_back({UiLayout::Find<Text>(toast, "Title")->text, now, -1});
                last = toast;
            }
            Engine::Instance().Step(DT);
        }
        EXPECT_EQ(most, 1u) << "never two toasts at once";
        ASSERT_EQ(seen.size(), c.seen.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].text, c.seen[i].text) << i;
            // The scene is looked at once a frame, before the step, so a time may be off by one
            // frame.
            EXPECT_NEAR(seen[i].from, c.seen[i].from, DT + 1e-6) << seen[i].text;
            EXPECT_NEAR(seen[i].to, c.seen[i].to, DT + 1e-6) << seen[i].text;
        }
    }
}

// The dialog is shown twice before any frame passes. The second call replaces both the text and
// the callback of the first, so the first callback is lost and must never run.
TEST_F(DialogsTest, TheErrorDialogShowsItsTextsAndItsButtonRunsOnlyTheLastCallbackOnce) {
    int first = 0, second = 0;
    DialogManager::ShowErrorDialog("first", "Retry", [&] { ++first; });
    DialogManager::ShowErrorDialog(GlobalConstant::ERROR_LOAD_AD_CONFIG, "Retry", [&] { ++second; });
    Run(0.5);
    EXPECT_TRUE(PanelShown());
    SceneObject* dialog = manager->errorDialog;
    EXPECT_EQ(UiLayout::Find<Text>(dialog, "Message")->text, GlobalConstant::ERROR_LOAD_AD_CONFIG);
    EXPECT_EQ(UiLayout::Find<Text>(dialog, "Action/Label")->text, "Retry");
    EXPECT_EQ(dialog->opacity, 1.0f);
    Tap(UiLayout::Find(dialog, "Action"));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Calls the handler directly, so the check does not depend on whether a tap still reaches a
    // closing dialog. The first press used up the callback, and this one finds none.
    manager->OnButtonRetryClicked();
    EXPECT_EQ(second, 1) << "a second press runs nothing";
    Run(0.5);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(panel->alpha(), 0.0f);
    EXPECT_EQ(dialog->opacity, 0.0f);
}

// The callback opens the dialog from inside the button's handler. The handler therefore has to let
// go of the old callback and start the close before it runs it; doing either afterwards would wipe
// the new callback or hide the new dialog.
TEST_F(DialogsTest, ACallbackThatShowsTheDialogAgainKeepsItsNewCallback) {
    int retries = 0;
    std::function<void()> retry = [&] {
        ++retries;
        // The second run opens nothing, which ends the chain.
        if (retries < 2) DialogManager::ShowErrorDialog(GlobalConstant::ERROR_NETWORK, "Retry", retry);
    };
    DialogManager::ShowErrorDialog(GlobalConstant::ERROR_NETWORK, "Retry", retry);
    manager->OnButtonRetryClicked();
    Run(0.5);
    EXPECT_TRUE(PanelShown()) << "the dialog opened by the callback stays";
    manager->OnButtonRetryClicked();
    EXPECT_EQ(retries, 2);
}

// A close leaves a hide pending for 0.3 s; an open within that time used to vanish with it.
TEST_F(DialogsTest, AnOpenAfterACloseCancelsThePendingHide) {
    // The gap is the time in seconds between the close and the next open. 0.3 is the edge, where
    // the hide falls due just as the new dialog is asked for.
    struct Case {
        const char* caption;
        double gap;
        bool reopen;
        bool shown;
    } cases[] = {{"opened at once", 0, true, true},
                 {"opened 0.1 s later", 0.1, true, true},
                 {"opened 0.3 s later", 0.3, true, true},
                 {"not opened again", 0, false, false}};
    for (const Case& c : cases) {
        DialogManager::ShowProgressDialog();
        Run(0.5);
        DialogManager::CloseProgressDialog();
        Run(c.gap);
        if (c.reopen) DialogManager::ShowErrorDialog(GlobalConstant::ERROR_LOAD_GAME_DATA, "Retry", [] {});
        // Much longer than the 0.3 s delay, so a hide that was not cancelled has had time to
        // strike and would show as a closed panel.
        Run(1.0);
        EXPECT_EQ(PanelShown(), c.shown) << c.caption;
        EXPECT_EQ(manager->errorDialog->opacity, c.reopen ? 1.0f : 0.0f) << c.caption;
        // The backdrop stops at the manager's maxAlpha when shown, unlike the dialogs, which go to
        // full opacity.
        EXPECT_NEAR(UiLayout::Find(manager->gameObject, "Backdrop")->opacity, c.shown ? manager->maxAlpha : 0, 1e-6)
            << c.caption;
        // Brings the panel back to closed for the next case.
        DialogManager::CloseErrorDialog();
        Run(1.0);
    }
}

// The group is opened directly, so the manager has no dialog up when the close arrives. The hide
// must be scheduled all the same; 0.28 s and 0.32 s lie on either side of its delay.
TEST_F(DialogsTest, ACloseWithoutAShowStillHidesThePanel) {
    panel->Show();
    DialogManager::CloseReplayDialog();
    Run(0.28);
    EXPECT_TRUE(PanelShown());
    Run(0.04);
    EXPECT_FALSE(PanelShown());
}

// The spinner's own flag is checked after the close because an opacity of 0 would not reveal one
// still turning inside the hidden dialog.
TEST_F(DialogsTest, TheProgressDialogTurnsItsSpinnerOnlyWhileDisplayed) {
    Animator* spinner = UiLayout::Find(manager->progressDialog, "Spinner")->GetComponent<Animator>();
    DialogManager::ShowProgressDialog();
    Run(0.3);
    EXPECT_TRUE(spinner->GetBool("IsLoading"));
    EXPECT_EQ(spinner->CurrentState(), "Spin");
    EXPECT_EQ(manager->progressDialog->opacity, 1.0f);
    DialogManager::CloseProgressDialog();
    Run(0.5);
    EXPECT_FALSE(spinner->GetBool("IsLoading"));
    EXPECT_EQ(manager->progressDialog->opacity, 0.0f);
}

// The error dialog is shown and dismissed first only to leave its invisible button in place. Its
// count must stay at the 1 from that dismissal.
TEST_F(DialogsTest, TheReplayDialogRunsItsCallbackOnceAndHiddenDialogsTakeNoTaps) {
    int replays = 0, retries = 0;
    DialogManager::ShowErrorDialog("x", "Retry", [&] { ++retries; });
    manager->OnButtonRetryClicked();
    Run(0.5);
    DialogManager::ShowReplayDialog([&] { ++replays; });
    Run(0.5);
    // The hidden error dialog's button lies under the replay dialog's: the tap must reach the replay.
    Tap(UiLayout::Find(manager->replayDialog, "Action"));
    // With no run in between, this tap comes while the dialog is closing; the callback has been
    // used and the count stays at 1.
    Tap(UiLayout::Find(manager->replayDialog, "Action"));
    EXPECT_EQ(replays, 1);
    EXPECT_EQ(retries, 1);
}

// This dialog is made for each use and removed after its hide, so it is looked up by name under
// the manager, and a failed lookup is the sign that it has gone.
TEST_F(DialogsTest, RateUsOpensTheStoreAddressAndTheDialogGoesAfterItsHide) {
    DialogManager::ShowRateUsDialog("https://shardlume.example/store");
    Run(0.5);
    SceneObject* dialog = UiLayout::Find(manager->gameObject, "RateUs");
    ASSERT_TRUE(dialog);
    Tap(UiLayout::Find(dialog, "OpenUrl"));
    ASSERT_EQ(opened->opened.size(), 1u);
    EXPECT_EQ(opened->opened[0], "https://shardlume.example/store");
    Run(0.5);
    EXPECT_FALSE(UiLayout::Find(manager->gameObject, "RateUs"));
    EXPECT_FALSE(PanelShown());

    // The second round shows that the dialog can be made again after its removal. The list of
    // opened addresses is not cleared, so a size of 1 still means the first round's address alone.
    DialogManager::ShowRateUsDialog("https://shardlume.example/store");
    Run(0.5);
    Tap(UiLayout::Find(manager->gameObject, "RateUs/Close"));
    Run(0.5);
    EXPECT_EQ(opened->opened.size(), 1u) << "later opens nothing";
    EXPECT_FALSE(UiLayout::Find(manager->gameObject, "RateUs"));
}

}  // namespace

namespace {

// A screen with everything the screen kit gives it, and a count of the backs that reach the screen.
class BackTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        canvas = MakeCanvas();
        // Under the dialogs and the cover, as a screen's own controls are.
        backButton = AddBackButton();
        std::string error;
        ASSERT_TRUE(ScreenKit::Install(canvas, error)) << error;
        ASSERT_TRUE(BackNavigation::instance);
        // Counts the backs that get past dialogs, cover and button to the screen itself. Clicks of
        // the back button are counted apart, so a test can tell who took a back.
        BackNavigation::instance->onBack = [this] { ++screenBacks; };
        manager = DialogManager::instance;
        Run(0.5);
    }
    // One back, as the platform gives it, and the frame that takes it.
    static void Back() {
        // Steps a single frame, so a test can look right after the back, while a closed dialog is
        // still fading.
        BackRequest::Queue();
        Engine::Instance().Step(DT);
    }
    // The dialogs that are up, by name (the progress dialog while it is displayed).
    std::vector<std::string> DialogsUp() const {
        // Reads what the animators have been told, not the opacity, so a dialog counts as down
        // from the moment it starts to hide.
        std::vector<std::string> up;
        for (SceneObject* d : manager->gameObject->children()) {
            auto* a = d->GetComponent<Animator>();
            // A child without an animator is not counted as a dialog.
            if (!a) continue;
            // The progress dialog is driven by a flag of its own; the others use a state number,
            // where 1 is shown.
            if (d == manager->progressDialog ? a->GetBool("IsDisplay") : a->GetInteger("DialogState") == 1)
                up.push_back(d->name);
        }
        return up;
    }
    // Only creates the button. BackNavigation does not know of it until a test assigns it, and
    // without that a back goes to onBack.
    Button* AddBackButton() {
        SceneObject* o = Scene::Current().CreateObject("Back", canvas);
        auto* rt = o->AddComponent<RectTransform>();
        rt->sizeDelta = {200, 200};
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->AddListener([this] { ++backClicks; });
        return b;
    }

    SceneObject* canvas = nullptr;
    Button* backButton = nullptr;  // the screen's, when a test hands it to the back
    DialogManager* manager = nullptr;
    int screenBacks = 0, backClicks = 0;
};

// Back closes the top dialog as a phone's back does: its callback does not run and the screen does
// not hear it. The progress dialog cannot be closed: it keeps back from the screen while it is up.
TEST_F(BackTest, BackClosesTheTopDialogWithoutItsCallbackButNotTheProgressDialog) {
    // The counter is passed in because the table is built before the loop creates one for each
    // case.
    struct Case {
        const char* caption;
        std::function<void(int& callbacks)> show;
        std::vector<std::string> upBefore, upAfter;
    };
    const Case cases[] = {
        {"error", [](int& n) { DialogManager::ShowErrorDialog("x", "Retry", [&n] { ++n; }); }, {"ErrorDialog"}, {}},
        {"replay", [](int& n) { DialogManager::ShowReplayDialog([&n] { ++n; }); }, {"ReplayDialog"}, {}},
        {"rate us", [](int&) { DialogManager::ShowRateUsDialog("https://shardlume.example/store"); }, {"RateUs"}, {}},
        {"quit", [](int&) { DialogManager::ShowQuitDialog(); }, {"QuitDialog"}, {}},
        {"progress", [](int&) { DialogManager::ShowProgressDialog(); }, {"ProgressDialog"}, {"ProgressDialog"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        int callbacks = 0;
        screenBacks = 0;
        c.show(callbacks);
        Run(0.5);
        EXPECT_EQ(DialogsUp(), c.upBefore);
        Back();
        // Checked before any more time passes: the back must be taken in its own frame. The half
        // second after it is for the hide and the removal.
        EXPECT_EQ(DialogsUp(), c.upAfter);
        Run(0.5);
        EXPECT_EQ(callbacks, 0);
        EXPECT_EQ(screenBacks, 0);
        EXPECT_TRUE(opened->opened.empty()) << "the store page is not opened";
        // For the quit dialog back means staying in the game, the same as Cancel.
        EXPECT_FALSE(Engine::Instance().QuitRequested());
        EXPECT_FALSE(UiLayout::Find(manager->gameObject, "RateUs")) << "a dialog made per use goes";
        EXPECT_FALSE(UiLayout::Find(manager->gameObject, "QuitDialog"));
        // With every dialog gone, the next back is the screen's.
        Back();
        // The progress dialog is still up here and swallows this second back too, hence 0 for its
        // case and 1 for the others.
        EXPECT_EQ(screenBacks, c.upAfter.empty() ? 1 : 0);
        DialogManager::CloseProgressDialog();
        Run(0.5);
    }
}

// Cancel is tried before Quit, since its check needs a quit request that has not been raised yet.
TEST_F(BackTest, QuitEndsTheGameAndCancelLeavesItAsItWas) {
    DialogManager::ShowQuitDialog();
    DialogManager::ShowQuitDialog();
    Run(0.5);
    EXPECT_EQ(DialogsUp(), std::vector<std::string>{"QuitDialog"}) << "asked once";
    SceneObject* dialog = UiLayout::Find(manager->gameObject, "QuitDialog");
    EXPECT_EQ(UiLayout::Find<Text>(dialog, "Message")->text, "Quit Shardlume?");
    Tap(UiLayout::Find(dialog, "Cancel"));
    Run(0.5);
    EXPECT_FALSE(Engine::Instance().QuitRequested());
    EXPECT_FALSE(UiLayout::Find(manager->gameObject, "QuitDialog"));
    EXPECT_EQ(manager->gameObject->GetComponent<UiGroup>()->alpha(), 0.0f) << "the panel is closed";

    DialogManager::ShowQuitDialog();
    Run(0.5);
    Tap(UiLayout::Find(manager->gameObject, "QuitDialog/Quit"));
    EXPECT_TRUE(Engine::Instance().QuitRequested());
}

// The screen's back button takes back whenever a tap would reach it; what lies over it (a dialog,
// the cover) takes it instead, and without a reachable button back is the screen's own.
TEST_F(BackTest, TheBackButtonTakesBackWheneverATapWouldReachIt) {
    BackNavigation::instance->backButton = backButton;
    // A case puts the screen in a state with set and restores it with undo. The replay dialog
    // needs no undo, as the back under test closes it. At most one of clicks and screen is 1: a
    // back has one taker or none.
    struct Case {
        const char* caption;
        std::function<void()> set, undo;
        int clicks, screen;
        std::vector<std::string> upAfter;
    };
    SceneObject* button = BackNavigation::instance->backButton->gameObject;
    const Case cases[] = {
        {"shown", [] {}, [] {}, 1, 0, {}},
        {"under the replay dialog", [] { DialogManager::ShowReplayDialog([] {}); }, [] {}, 0, 0, {}},
        {"under the progress dialog",
         [] { DialogManager::ShowProgressDialog(); },
         [] { DialogManager::CloseProgressDialog(); },
         0,
         0,
         {"ProgressDialog"}},
        {"under the cover",
         [] { PanelBlockTouchController::AnimateFadeIn(); },
         [] { PanelBlockTouchController::AnimateFadeOut(); },
         0,
         0,
         {}},
        {"hidden", [button] { button->activeSelf = false; }, [button] { button->activeSelf = true; }, 0, 1, {}},
        {"not interactable",
         [button] { button->GetComponent<Button>()->interactable = false; },
         [button] { button->GetComponent<Button>()->interactable = true; },
         0,
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        backClicks = screenBacks = 0;
        c.set();
        // Lets the dialog or the cover finish appearing, so that the back meets the settled state.
        Run(0.5);
        Back();
        EXPECT_EQ(backClicks, c.clicks);
        EXPECT_EQ(screenBacks, c.screen);
        EXPECT_EQ(DialogsUp(), c.upAfter);
        c.undo();
        Run(0.5);
    }
}

// A rewarded video covers the screen and has its own back: Escape skips it, the mouse's back
// button does nothing, and neither reaches the screen below.
TEST_F(BackTest, BackIsNotTheScreensWhileAVideoCoversIt) {
    BackNavigation::instance->backButton = backButton;
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "the mouse's back button");
        std::string error;
        SampleVideoOverlay* video = SampleVideoOverlay::Open(5, error);
        ASSERT_TRUE(video) << error;
        bool closed = false;
        video->onClosed = [&closed] { closed = true; };
        Run(0.5);
        // The Escape case queues the key beside the back request. The video acts on the key; the
        // mouse case sends the back request alone, which must leave the video open.
        if (escape) Keyboard::Queue("Escape");
        Back();
        Run(0.1);
        EXPECT_EQ(closed, escape);
        EXPECT_EQ(backClicks + screenBacks, 0);
        // The mouse's back left the video running, so it is closed by hand before the check that
        // follows.
        if (!escape) video->Skip();
        Run(0.1);
        Back();
        EXPECT_EQ(backClicks, 1) << "with the video gone back is the screen's again";
        backClicks = screenBacks = 0;
    }
}

// Between two screens the cover hides everything: back waits for the next screen.
TEST_F(BackTest, BackDoesNothingWhileTheCoverIsUp) {
    // No back button is assigned in this test, so a back that got past the cover would show up in
    // screenBacks.
    PanelBlockTouchController::AnimateFadeIn();
    Run(0.5);
    Back();
    EXPECT_EQ(screenBacks, 0);
    PanelBlockTouchController::AnimateFadeOut();
    Run(0.5);
    Back();
    // One, not two: the back pressed under the cover was dropped, not kept for later.
    EXPECT_EQ(screenBacks, 1);
}

}  // namespace
