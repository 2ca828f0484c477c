// The platform's back on the game screen: it does what the screen's back button does whenever a
// tap on that button would land, closes what lies over it, and after a solve leaves by next.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <thread>

#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "game/services/ad_manager.h"
#include "game/store_notices.h"
#include "picture_fixtures.h"
#include "platform/image/png_encoder.h"
#include "platform/input/back_request.h"
#include "platform/input/keyboard.h"
#include "platform/net/http.h"
#include "platform/os/ad_network.h"
#include "platform/os/sample_video_network.h"
#include "platform/os/sample_video_overlay.h"
#include "platform/ui/controls.h"
#include "platform/ui/ui_group.h"
#include "screen_kit/back_navigation.h"
#include "screens/game_screen/game_controller.h"
#include "screens/game_screen/game_finished_panel.h"
#include "screens/game_screen/tut_controller.h"
#include "screens_fixture.h"
#include "vector_import/reader/global_settings.h"

namespace {

using namespace std::chrono_literals;

// A picture whose thumbnail takes a while: the load waits on the network.
class SlowServer {
public:
    SlowServer() {
        server.Get("/thumb", [this](const httplib::Request&, httplib::Response& r) {
            for (int waited = 0; waited < 3000 && !stopping; waited += 10) std::this_thread::sleep_for(10ms);
            r.set_content(Thumbnail(), "image/png");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~SlowServer() {
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    std::atomic<bool> stopping{false};
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

class GameBackTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
        StoreNotices::ResetForTests();
        GameFinishedPanel::totalFinishedGame = 0;
        Engine::Instance().RegisterScreen(0, [this] { ++menuOpened; });
        Engine::Instance().RegisterScreen(GameScreen::INDEX, [] {
            std::string error;
            ASSERT_TRUE(GameScreen::Build(error)) << error;
        });
    }
    void TearDown() override {
        Http::AbortAll();
        ScreensTest::TearDown();
        AdNetworks::RemoveAll();
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
    }
    // A record whose files are in the data folder already (or not, and nobody serves them).
    static GameData Record(bool stored, bool finished = false) {
        if (stored) {
            FileSystem::WriteAllText(FileSystem::DataPath("thumb_42"), Thumbnail());
            FileSystem::WriteAllText(FileSystem::DataPath("getgoogle_42"), PICTURE);
        }
        GameData g;
        g.itemID = 42;
        g.thumbUrl = "http://127.0.0.1:1/thumb";
        g.mapUrl = "http://127.0.0.1:1/map";
        g.isFinished = finished;
        return g;
    }
    void Open(const GameData& record) {
        GlobalGameState::pickedItem = record;
        Engine::Instance().LoadScreen(GameScreen::INDEX);
        Engine::Instance().Step(DT);
        ASSERT_TRUE(GameController::instance);
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (GameController::instance->loadState == GameController::LoadState::Loading &&
               std::chrono::steady_clock::now() < until) {
            Engine::Instance().Step(DT);
            if (Http::Pending()) std::this_thread::sleep_for(2ms);
        }
        Run(1);
    }
    static SceneObject* Ui(const std::string& path) {
        return UiLayout::Find(Scene::Current().Find("GameScreen"), path);
    }
    // Solved at once, as a rewarded skip does; then the ease home and the finished panel.
    static void Solve() {
        Run(2);
        GameController::instance->rotationCenter->SkipPuzzle();
        Run(3);
        ASSERT_TRUE(GameController::instance->gameChanged) << "solved";
    }
    static bool Up(const std::string& dialog) {
        SceneObject* d = Ui("Dialogs/" + dialog);
        return d && d->GetComponent<Animator>()->GetInteger("DialogState") == 1;
    }
    // One back, as the platform gives it, and the time for the screen to go if it goes.
    void Back(double after = 1.5) {
        BackRequest::Queue();
        Run(after);
    }
    // The real ad service over a sample network whose videos are ready a moment after asked.
    static void StartAds() {
        AdNetworks::Install(AdManager::PROVIDER_ADMOB, std::make_unique<SampleVideoNetwork>(AdManager::PROVIDER_ADMOB));
        auto* ads = Scene::Current().CreateObject("Ads")->AddComponent<AdManager>();
        ads->andRewardBasedVideoID = "unit";
        ASSERT_TRUE(
            ads->LoadConfiguration(R"({"listAdConfig":[{"adProvider":"admob","adKind":1003}],"sampleNetworks":[)"
                                   R"({"adProvider":"admob","loadDelayMs":100,"videoMs":5000,"fill":true}]})"));
        ads->InitializeAd();
    }
    static SampleVideoOverlay* Playing() {
        auto* net = static_cast<SampleVideoNetwork*>(AdNetworks::Get(AdManager::PROVIDER_ADMOB));
        return net ? net->playing() : nullptr;
    }

    int menuOpened = 0;
};

TEST_F(GameBackTest, BackLeavesAsTheBackButtonDoes) {
    struct Case {
        const char* caption;
        std::function<void()> open;
        bool finishedAtTheMenu;
    };
    const Case cases[] = {
        {"playing",
         [this] {
             Open(Record(true));
             ASSERT_TRUE(GameController::instance->gamePlaying);
         },
         false},
        // The back button is gone with the solve: back leaves by next, which keeps the solve.
        {"solved",
         [this] {
             Open(Record(true));
             Solve();
             ASSERT_FALSE(Ui("TopBar/Back")->activeInHierarchy());
         },
         true},
        {"opened finished", [this] { Open(Record(true, true)); }, true},
        {"a load that failed",
         [this] {
             Open(Record(false));
             ASSERT_EQ(GameController::instance->loadState, GameController::LoadState::Failed);
             ASSERT_TRUE(Ui("TopBar/Back")->activeInHierarchy());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        menuOpened = 0;
        c.open();
        ASSERT_EQ(menuOpened, 0);
        Back();
        EXPECT_EQ(menuOpened, 1);
        EXPECT_EQ(GlobalGameState::pickedItem->isFinished, c.finishedAtTheMenu);
        FileSystem::Delete(FileSystem::DataPath("thumb_42"));
        FileSystem::Delete(FileSystem::DataPath("getgoogle_42"));
    }
}

// While the thumbnail is on its way the top bar stands over the cover and the progress dialog: its
// back can be tapped, and so back leaves too.
TEST_F(GameBackTest, BackLeavesDuringADownload) {
    SlowServer server;
    GameData record = Record(false);
    record.thumbUrl = server.Url("/thumb");
    GlobalGameState::pickedItem = record;
    Engine::Instance().LoadScreen(GameScreen::INDEX);
    for (int i = 0; i < 50 && !Http::Pending(); ++i) Engine::Instance().Step(DT);
    ASSERT_TRUE(Http::Pending());
    Run(0.2);
    Back();
    EXPECT_EQ(menuOpened, 1);
}

// Over the back button, back closes what is there first; the next back leaves.
TEST_F(GameBackTest, BackClosesTheDialogsOverTheScreenFirst) {
    struct Case {
        const char* caption;
        std::function<void()> open;
        const char* dialog;
    };
    const Case cases[] = {
        {"rate us after a solve",
         [this] {
             GameFinishedPanel::totalFinishedGame = 1;  // this solve is the 2nd: rate us is due
             Open(Record(true));
             Solve();
         },
         "RateUs"},
        {"replay offered by next",
         [this] {
             Open(Record(true, true));
             Tap(Ui("Finished/Next"));
             Run(0.5);
         },
         "ReplayDialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        menuOpened = 0;
        c.open();
        ASSERT_TRUE(Up(c.dialog));
        Back();
        EXPECT_FALSE(Up(c.dialog));
        EXPECT_EQ(menuOpened, 0);
        EXPECT_TRUE(opened->opened.empty()) << "rate us went as its Later does";
        EXPECT_FALSE(GlobalGameState::requestReplay) << "the replay went without replaying";
        Back();
        EXPECT_EQ(menuOpened, 1);
    }
}

// A rewarded video over the screen has its own back: Escape skips the video, the mouse's back
// button does nothing; the screen stays either way.
TEST_F(GameBackTest, BackDuringAVideoIsTheVideos) {
    StartAds();
    Open(Record(true));
    Run(8);  // the help button comes 7 s after the picture
    ASSERT_TRUE(Ui("TopBar/Help")->activeInHierarchy());
    Tap(Ui("TopBar/Help"));
    Run(0.3);
    ASSERT_TRUE(Playing());
    Back();
    EXPECT_TRUE(Playing()) << "the mouse's back button leaves the video playing";
    Keyboard::Queue("Escape");
    Back();
    EXPECT_FALSE(Playing()) << "Escape skips it";
    EXPECT_EQ(menuOpened, 0);
    EXPECT_TRUE(GameController::instance->gamePlaying);
    Back();
    EXPECT_EQ(menuOpened, 1);
}

// The tutorial has no back button: back neither leaves it nor moves on to its next picture.
TEST_F(GameBackTest, BackLeavesNoTutorialPicture) {
    Engine::Instance().RegisterScreen(TutorialScreen::INDEX, [] {
        std::string error;
        ASSERT_TRUE(TutorialScreen::Build(error)) << error;
    });
    GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
    Engine::Instance().LoadScreen(TutorialScreen::INDEX);
    Run(3);
    ASSERT_TRUE(TutController::instance && TutController::instance->gamePlaying);
    Back();
    EXPECT_TRUE(TutController::instance->gamePlaying);
    // The end of the first picture, as the rotation control calls it.
    TutController::instance->GameEnd();
    Run(3);
    auto* next = UiLayout::Find<Button>(Scene::Current().Find("TutorialScreen"), "Finished/Next");
    ASSERT_TRUE(BackNavigation::Reachable(next)) << "the finished panel is up";
    const int32_t index = TutController::instance->tutIndex;
    Back();
    Back();
    EXPECT_EQ(menuOpened, 0);
    EXPECT_EQ(TutController::instance->tutIndex, index) << "still the first picture's finished panel";
    EXPECT_TRUE(BackNavigation::Reachable(next));
}

}  // namespace
