#include <gtest/gtest.h>

#include "game/game_state.h"
#include "platform/anim/animator.h"
#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "screen_kit/dialogs.h"
#include "screens_fixture.h"

namespace {

class DialogsTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        canvas = MakeCanvas();
        std::string error;
        manager = DialogManager::Create(canvas, error);
        ASSERT_TRUE(manager) << error;
        panel = manager->gameObject->GetComponent<UiGroup>();
        Run(DT);
    }
    SceneObject* Toast() const { return UiLayout::Find(canvas, "Toast"); }
    bool PanelShown() const { return panel->alpha() == 1 && panel->blocksTouches && panel->interactive; }

    SceneObject* canvas = nullptr;
    DialogManager* manager = nullptr;
    UiGroup* panel = nullptr;
};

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
    const Case cases[] = {
        {"alone", {{0, "a", 2}}, {{"a", 0, 2.5}}},
        // The finished panel's Instagram share without the app, then the hashtag copied.
        {"two in a row",
         {{0, "Instagram is not installed", 2}, {0.5, "#Shardlume has copied into your clipboard!", 1.5f}},
         {{"Instagram is not installed", 0, 2.5}, {"#Shardlume has copied into your clipboard!", 2.5, 4.5}}},
        {"the first gone before the second", {{0, "a", 1}, {2, "b", 1}}, {{"a", 0, 1.5}, {"b", 2, 3.5}}},
        {"asked while the first hides", {{0, "a", 1}, {1.2, "b", 1}}, {{"a", 0, 1.5}, {"b", 1.5, 3}}},
        {"three at once", {{0, "a", 1}, {0, "b", 0.5f}, {0, "c", 1}}, {{"a", 0, 1.5}, {"b", 1.5, 2.5}, {"c", 2.5, 4}}},
        {"the same text waiting twice", {{0, "a", 1}, {0.1, "b", 1}, {0.2, "b", 1}}, {{"a", 0, 1.5}, {"b", 1.5, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        std::vector<Seen> seen;
        SceneObject* last = nullptr;
        size_t next = 0, most = 0;
        double now = 0;
        for (int frame = 0; frame < 300; ++frame, now += DT) {
            for (; next < c.asks.size() && c.asks[next].at <= now + 1e-9; ++next)
                DialogManager::ShowToast(c.asks[next].text, c.asks[next].length);
            std::vector<SceneObject*> toasts;
            for (SceneObject* o : canvas->children())
                if (o->name == "Toast") toasts.push_back(o);
            most = std::max(most, toasts.size());
            SceneObject* toast = toasts.empty() ? nullptr : toasts[0];
            if (toast != last) {
                if (last) seen.back().to = now;
                if (toast) seen.push_back({UiLayout::Find<Text>(toast, "Title")->text, now, -1});
                last = toast;
            }
            Engine::Instance().Step(DT);
        }
        EXPECT_EQ(most, 1u) << "never two toasts at once";
        ASSERT_EQ(seen.size(), c.seen.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].text, c.seen[i].text) << i;
            EXPECT_NEAR(seen[i].from, c.seen[i].from, DT + 1e-6) << seen[i].text;
            EXPECT_NEAR(seen[i].to, c.seen[i].to, DT + 1e-6) << seen[i].text;
        }
    }
}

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
    manager->OnButtonRetryClicked();
    EXPECT_EQ(second, 1) << "a second press runs nothing";
    Run(0.5);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(panel->alpha(), 0.0f);
    EXPECT_EQ(dialog->opacity, 0.0f);
}

TEST_F(DialogsTest, ACallbackThatShowsTheDialogAgainKeepsItsNewCallback) {
    int retries = 0;
    std::function<void()> retry = [&] {
        ++retries;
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
        Run(1.0);
        EXPECT_EQ(PanelShown(), c.shown) << c.caption;
        EXPECT_EQ(manager->errorDialog->opacity, c.reopen ? 1.0f : 0.0f) << c.caption;
        EXPECT_NEAR(UiLayout::Find(manager->gameObject, "Backdrop")->opacity, c.shown ? manager->maxAlpha : 0, 1e-6)
            << c.caption;
        DialogManager::CloseErrorDialog();
        Run(1.0);
    }
}

TEST_F(DialogsTest, ACloseWithoutAShowStillHidesThePanel) {
    panel->Show();
    DialogManager::CloseReplayDialog();
    Run(0.28);
    EXPECT_TRUE(PanelShown());
    Run(0.04);
    EXPECT_FALSE(PanelShown());
}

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

TEST_F(DialogsTest, TheReplayDialogRunsItsCallbackOnceAndHiddenDialogsTakeNoTaps) {
    int replays = 0, retries = 0;
    DialogManager::ShowErrorDialog("x", "Retry", [&] { ++retries; });
    manager->OnButtonRetryClicked();
    Run(0.5);
    DialogManager::ShowReplayDialog([&] { ++replays; });
    Run(0.5);
    // The hidden error dialog's button lies under the replay dialog's: the tap must reach the replay.
    Tap(UiLayout::Find(manager->replayDialog, "Action"));
    Tap(UiLayout::Find(manager->replayDialog, "Action"));
    EXPECT_EQ(replays, 1);
    EXPECT_EQ(retries, 1);
}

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

    DialogManager::ShowRateUsDialog("https://shardlume.example/store");
    Run(0.5);
    Tap(UiLayout::Find(manager->gameObject, "RateUs/Close"));
    Run(0.5);
    EXPECT_EQ(opened->opened.size(), 1u) << "later opens nothing";
    EXPECT_FALSE(UiLayout::Find(manager->gameObject, "RateUs"));
}

}  // namespace
