#include "screens/game_screen/game_controller.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "game/services/ad_manager.h"
#include "game/store_notices.h"
#include "hostile_images.h"
#include "picture_fixtures.h"
#include "platform/image/png_encoder.h"
#include "platform/net/http.h"
#include "platform/os/ad_network.h"
#include "platform/os/clipboard.h"
#include "platform/os/gallery.h"
#include "platform/os/sample_video_network.h"
#include "platform/os/sample_video_overlay.h"
#include "platform/os/share_sheet.h"
#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "platform/util/util.h"
#include "screens/game_screen/game_finished_panel.h"
#include "screens_fixture.h"
#include "tiny_volume.h"
#include "vector_import/reader/global_settings.h"

namespace {

using namespace std::chrono_literals;

// Trickle: one byte a second, as a picture held up by a captive portal or a dying link.
enum class Fault { None, Stall, NotFound, NotAPicture, Truncated, CutShort, Trickle, Bomb, Padded, Oversized };

// The body with an XML comment after it that brings it to `bytes`.
std::string PaddedTo(const std::string& body, size_t bytes) {
    // The 7 is the length of the two comment marks, 4 for the opening and 3 for the closing one,
    // so the result is exactly `bytes` long: a body of 100 brought to 200 gets 93 spaces, and 100
    // + 4 + 93 + 3 = 200. `body` may be at most `bytes` - 7 long, as the subtraction is unsigned
    // and would wrap to a huge count.
    return body + "<!--" + std::string(bytes - body.size() - 7, ' ') + "-->";
}

// The picture's two files on 127.0.0.1, each of which can be made to fail in one way.
class PictureServer {
public:
    // Read once per request on a server thread while the test thread sets them, hence atomic. A
    // change counts from the next request on; an answer already under way keeps the fault it began
    // with.
    std::atomic<Fault> thumbFault{Fault::None}, mapFault{Fault::None};
    // Counts both paths together, and at arrival rather than at the end of the answer, so a
    // stalled or trickling download is counted while it still runs.
    std::atomic<int> requests{0};

    // With 0 the system picks a free port, so parallel runs do not collide. A fixed port lets a
    // test bring a server up at an address that refused connections before.
    explicit PictureServer(int fixedPort = 0) {
        server.Get("/thumb", [this](const httplib::Request&, httplib::Response& r) {
            Serve(thumbFault, Thumbnail(), "image/png", r);
        });
        server.Get("/map", [this](const httplib::Request&, httplib::Response& r) {
            Serve(mapFault, PICTURE, "image/svg+xml", r);
        });
        // One request per connection: the socket closes after each answer, so no server thread
        // stays behind waiting on an idle connection.
        server.set_keep_alive_max_count(1);
        if (fixedPort) {
            server.bind_to_port("127.0.0.1", fixedPort);
            port = fixedPort;
        } else {
            port = server.bind_to_any_port("127.0.0.1");
        }
        // listen_after_bind blocks until the server is stopped, so it gets a thread of its own;
        // the port is bound by then and already known. The wait that follows keeps a short-lived
        // server, such as the one destroyed at once in the refused-connection test, from being
        // stopped before it has begun to listen.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    // The order matters: the flag first, so that a trickling answer gives up within about 10 ms,
    // then the stop that ends the listening, then the join, since destroying a thread that is
    // still joinable terminates the process. A stalled answer does not look at the flag and sleeps
    // out its 2.5 s.
    ~PictureServer() {
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    int port = 0;

private:
    // Runs on a server thread. The content providers below copy `body` because they are called
    // after this method has returned, when the string behind the reference may be gone.
    void Serve(Fault fault, const std::string& body, const char* type, httplib::Response& r) {
        ++requests;
        switch (fault) {
            case Fault::None: r.set_content(body, type); break;
            // 2.5 s is longer than the 1 s time-out the failure tests pass to Open, so the client
            // gives up first although a whole body would follow.
            case Fault::Stall:
                std::this_thread::sleep_for(2500ms);
                r.set_content(body, type);
                break;
            case Fault::NotFound:
                r.status = 404;
                r.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
                break;
            // Status 200 with a wrong body: the transfer succeeds and the content has to be
            // refused by decoding or parsing. NotFound fails one stage earlier, on the status,
            // which is why the two expect different toasts.
            case Fault::NotAPicture: r.set_content("{\"error\": \"maintenance\"}", "application/json"); break;
            case Fault::Truncated:
                // Promises the whole body, sends half, drops the connection.
                r.set_content_provider(body.size(), type, [body](size_t offset, size_t, httplib::DataSink& sink) {
                    // The provider is called again as long as bytes of the promised length are
                    // missing. The first call, at offset 0, sends half; the second comes with a
                    // higher offset, and returning false there drops the connection.
                    if (offset > 0) return false;
                    sink.write(body.data(), body.size() / 2);
                    return true;
                });
                break;
            // Unlike Truncated, the announced length matches the half that is sent, so HTTP sees
            // no error and the parser has to notice the missing end.
            case Fault::CutShort:
                // A complete answer that holds only the first half of the file.
                r.set_content(body.substr(0, body.size() / 2), type);
                break;
            case Fault::Trickle:
                // Each call sends the one byte at `offset` after a second's wait. The wait is cut
                // into 10 ms slices that look at `stopping`, or the destructor would be held up
                // for up to a second.
                r.set_content_provider(body.size(), type, [this, body](size_t offset, size_t, httplib::DataSink& sink) {
                    for (int waited = 0; waited < 1000 && !stopping; waited += 10) std::this_thread::sleep_for(10ms);
                    return !stopping && sink.write(body.data() + offset, 1);
                });
                break;
            // 8192 x 8192 is about 67 million pixels, but a flat picture compresses to a small
            // file. The download itself therefore succeeds, and the refusal has to come from the
            // size of the decoded picture.
            case Fault::Bomb: r.set_content(AsText(FlatGreyPng(8192, 8192)), type); break;
            // Larger than a feed may be, as large as a picture may be.
            case Fault::Padded: r.set_content(PaddedTo(body, HttpRequest::MAX_PICTURE_BYTES), type); break;
            // One byte over the limit, while Padded is exactly at it; together they pin the limit
            // as inclusive.
            case Fault::Oversized: r.set_content(PaddedTo(body, HttpRequest::MAX_PICTURE_BYTES + 1), type); break;
        }
    }
    std::atomic<bool> stopping{false};
    httplib::Server server;
    std::thread thread;
};

// The game screen on the headless backend with the real dialogs, store, HTTP and ad service; screen 0
// is a marker standing in for the menu.
class GameScreenTest : public ScreensTest {
protected:
    // Screen 0 does nothing but count its openings, so menuOpened tells how often the player was
    // led to the menu.
    void SetUp() override {
        ScreensTest::SetUp();
        Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
        StoreNotices::ResetForTests();
        GameFinishedPanel::totalFinishedGame = 0;
        menuOpened = 0;
        Engine::Instance().RegisterScreen(0, [this] { ++menuOpened; });
        // ASSERT_TRUE works here because the lambda returns void. It marks the test as failed but
        // returns from the lambda alone; the engine carries on with the loading.
        Engine::Instance().RegisterScreen(GameScreen::INDEX, [] {
            std::string error;
            ASSERT_TRUE(GameScreen::Build(error)) << error;
        });
        // The plain pointers are taken before the recorders are moved into their backends. They do
        // not own anything and must not be used once TearDown has replaced the backends.
        auto gallery = std::make_unique<RecordingGallery>();
        saved = gallery.get();
        Gallery::SetBackend(std::move(gallery));
        auto share = std::make_unique<RecordingShareSheet>();
        shares = share.get();
        ShareSheet::SetBackend(std::move(share));
        Clipboard::SetBackend(std::make_unique<RecordingClipboard>());
    }
    // The base fixture is taken down first, and the networks and recorders the screen may still
    // use are removed after it. The statics are reset last, so nothing of this test reaches the
    // next.
    void TearDown() override {
        ScreensTest::TearDown();
        AdNetworks::RemoveAll();
        Gallery::SetBackend(nullptr);
        ShareSheet::SetBackend(nullptr);
        Clipboard::SetBackend(nullptr);
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
    }

    // The two addresses are the same for each id, so pictures 42 and 43 have the same content and
    // differ as records alone. `version` and `isFinished` keep their defaults unless a test sets
    // them.
    GameData Record(const PictureServer& server, int id = 42) const {
        GameData g;
        g.itemID = id;
        g.thumbUrl = server.Url("/thumb");
        g.mapUrl = server.Url("/map");
        return g;
    }
    // Opens the game screen on `record` and runs it until its load has ended (HTTP runs in real time).
    void Open(const GameData& record, float timeout = 30) {
        // The picked item is how the record reaches the screen, so it has to be set before the
        // screen is loaded.
        GlobalGameState::pickedItem = record;
        Engine::Instance().LoadScreen(GameScreen::INDEX);
        // The controller exists only after this step has built the screen, which is why the
        // time-out is set behind it.
        Engine::Instance().Step(DT);
        ASSERT_TRUE(GameController::instance);
        GameController::instance->downloadTimeoutSeconds = timeout;
        // The limit is on the real clock, since engine time moves by DT a step however long the
        // step takes. It keeps a load that hangs from blocking the run. It is shorter than the
        // default time-out of 30 s, so a test that waits for a time-out has to pass a smaller one.
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (Game()->loadState == GameController::LoadState::Loading && std::chrono::steady_clock::now() < until) {
            Engine::Instance().Step(DT);
            // Gives the server's threads time to answer; without it the loop would rush through
            // engine time while the real transfer had hardly begun.
            if (Http::Pending()) std::this_thread::sleep_for(2ms);
        }
        // A failure here returns from Open but not from the test that called it, so the checks
        // after the call still run.
        ASSERT_NE(Game()->loadState, GameController::LoadState::Loading);
        Run(0.6);  // the cover's fade
    }
    static GameController* Game() { return GameController::instance; }
    static SceneObject* Ui(const std::string& path) {
        return UiLayout::Find(Scene::Current().Find("GameScreen"), path);
    }
    // The texts of the toasts on screen.
    static std::vector<std::string> Toasts() {
        // Looks at the screen's direct children, in their order; tests take the last entry as the
        // newest toast. A toast that has come and gone between two calls is missed, which
        // SolveSeeingToasts is there for.
        std::vector<std::string> texts;
        for (SceneObject* o : Scene::Current().Find("GameScreen")->children())
            if (o->name == "Toast")
                if (auto* t = UiLayout::Find<Text>(o, "Title")) texts.push_back(t->text);
        return texts;
    }
    // Stricter than active: an object with a group of its own must also be faded in and take
    // input, so a dialog that is still fading counts as not shown. Without a group being active is
    // enough, and a missing object counts as not shown. Groups further up are not looked at.
    static bool Shown(SceneObject* o) {
        if (!o || !o->activeInHierarchy()) return false;
        const auto* g = o->GetComponent<UiGroup>();
        return !g || (g->alpha() > 0.99f && g->interactive);
    }
    // Both halves are needed: a cover that is invisible but still blocks touches would leave a
    // screen that looks right and answers no tap. The alpha has to be exactly 0, so the fade must
    // have ended.
    static bool CoverDown() {
        auto* cover = UiLayout::Find<UiGroup>(Scene::Current().Find("GameScreen"), "Cover");
        return cover && cover->alpha() == 0 && !cover->blocksTouches;
    }
    // Takes the bare name inside the data folder, such as thumb_42 for the thumbnail of item 42
    // and getgoogle_42 for its SVG.
    static bool Exists(const std::string& name) { return FileSystem::Exists(FileSystem::DataPath(name)); }
    // The real ad service over the sample networks: every request answers after 0.1 s.
    void StartAds(bool fill, int videoMs = 1000) {
        // All three providers get a sample network, but the configuration below lists admob alone,
        // and that is the one Playing looks at.
        for (const char* p : {AdManager::PROVIDER_ADMOB, AdManager::PROVIDER_CHARTBOOST, AdManager::PROVIDER_COLONY})
            AdNetworks::Install(p, std::make_unique<SampleVideoNetwork>(p));
        ads = Scene::Current().CreateObject("Ads")->AddComponent<AdManager>();
        ads->andRewardBasedVideoID = "unit";
        // With `fill` true and the default length the network's entry reads loadDelayMs 100,
        // videoMs 1000, fill true. With `fill` false a request ends without a video, which is how
        // a test gets the not-available toast.
        ASSERT_TRUE(ads->LoadConfiguration(
            std::string("{\"listAdConfig\":[{\"adProvider\":\"admob\",\"adKind\":1003}],\"sampleNetworks\":[") +
            "{\"adProvider\":\"admob\",\"loadDelayMs\":100,\"videoMs\":" + std::to_string(videoMs) +
            ",\"fill\":" + (fill ? "true" : "false") + "}]}"));
        ads->InitializeAd();
    }
    // Null when the network is not installed or no video is up. The cast is unchecked and holds
    // because StartAds installs this very type. The overlay goes with its video, so tests ask
    // again for each new one.
    static SampleVideoOverlay* Playing() {
        auto* net = static_cast<SampleVideoNetwork*>(AdNetworks::Get(AdManager::PROVIDER_ADMOB));
        return net ? net->playing() : nullptr;
    }
    // Solves the picture at once (the skip's effect) and waits out the ease home and the panel.
    void Solve() {
        // Goes straight to the rotation control, past the skip button and its video, so tests
        // without ads can solve too.
        Game()->rotationCenter->SkipPuzzle();
        Run(3);
    }
    // The same, with the text of every toast that came up meanwhile, once per toast.
    std::vector<std::string> SolveSeeingToasts() {
        Game()->rotationCenter->SkipPuzzle();
        // Toasts come and go within the 3 s, so the screen is searched after each step. Toasts are
        // told apart by object and not by text: one that stays up for many steps is noted once,
        // while two with the same words are noted twice.
        std::set<SceneObject*> seen;
        std::vector<std::string> texts;
        for (int i = 0; i < 3 / DT; ++i) {
            Engine::Instance().Step(DT);
            for (SceneObject* o : Scene::Current().Find("GameScreen")->children())
                if (o->name == "Toast" && seen.insert(o).second)
                    texts.push_back(UiLayout::Find<Text>(o, "Title")->text);
        }
        return texts;
    }

    int menuOpened = 0;
    RecordingGallery* saved = nullptr;
    RecordingShareSheet* shares = nullptr;
    AdManager* ads = nullptr;
};

// Shows the way a good load goes, and then that a second opening lives off the stored files.
TEST_F(GameScreenTest, APictureIsDownloadedStoredAndPlayed) {
    PictureServer server;
    Open(Record(server));
    EXPECT_EQ(Game()->loadState, GameController::LoadState::Loaded);
    // One request for the thumbnail and one for the SVG.
    EXPECT_EQ(server.requests, 2);
    EXPECT_EQ(FileSystem::ReadAllText(FileSystem::DataPath("getgoogle_42")), PICTURE);
    EXPECT_EQ(FileSystem::ReadAllText(FileSystem::DataPath("thumb_42")), Thumbnail());
    Run(2);
    EXPECT_EQ(Game()->rotationCenter->meshCount(), 2);
    EXPECT_TRUE(Game()->gamePlaying);
    EXPECT_TRUE(CoverDown());
    EXPECT_TRUE(Toasts().empty());
    // The flat picture is the downloaded thumbnail.
    EXPECT_EQ(Game()->rotationCenter->imageSR->sprite->texture->width, 8);

    // Cached: the next opening asks the server nothing.
    Open(Record(server));
    EXPECT_EQ(Game()->loadState, GameController::LoadState::Loaded);
    // The count runs over both openings, so an unchanged 2 means the second one asked for nothing.
    EXPECT_EQ(server.requests, 2);
}

// Every fault ends with the cover down, a toast, a working back button and nothing bad stored;
// the next opening after the server is mended plays.
TEST_F(GameScreenTest, AFailedDownloadLeavesAUsableScreenAndNothingBadStored) {
    // The toast follows the stage that failed. Whatever stops the transfer (time-out, error
    // status, lost connection, size limit) gives the network message; a file that arrived whole
    // but cannot be used gives the game data message.
    struct Case {
        const char* caption;
        Fault thumb, map;
        const char* toast;
    };
    const Case cases[] = {
        {"thumbnail stalls past the time-out", Fault::Stall, Fault::None, GlobalConstant::ERROR_NETWORK},
        {"thumbnail 404 with an HTML page", Fault::NotFound, Fault::None, GlobalConstant::ERROR_NETWORK},
        {"thumbnail that is no image", Fault::NotAPicture, Fault::None, GlobalConstant::ERROR_LOAD_GAME_DATA},
        {"thumbnail a decompression bomb", Fault::Bomb, Fault::None, GlobalConstant::ERROR_LOAD_GAME_DATA},
        {"thumbnail truncated", Fault::Truncated, Fault::None, GlobalConstant::ERROR_NETWORK},
        {"SVG 404 with an HTML page", Fault::None, Fault::NotFound, GlobalConstant::ERROR_NETWORK},
        {"SVG that is not an SVG", Fault::None, Fault::NotAPicture, GlobalConstant::ERROR_LOAD_GAME_DATA},
        {"SVG truncated", Fault::None, Fault::Truncated, GlobalConstant::ERROR_NETWORK},
        {"SVG cut short", Fault::None, Fault::CutShort, GlobalConstant::ERROR_LOAD_GAME_DATA},
        {"SVG stalls past the time-out", Fault::None, Fault::Stall, GlobalConstant::ERROR_NETWORK},
        {"SVG larger than a picture may be", Fault::None, Fault::Oversized, GlobalConstant::ERROR_NETWORK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The second opening of each case stores good files. Left in place, they would be used by
        // the next case, which would then load without asking the server and never meet its fault.
        std::filesystem::remove_all(FileSystem::DataFolder());
        PictureServer server;
        server.thumbFault = c.thumb;
        server.mapFault = c.map;
        // One second is enough for the good answers on the local machine and less than the 2.5 s
        // of a stall.
        Open(Record(server), 1);
        EXPECT_EQ(Game()->loadState, GameController::LoadState::Failed);
        EXPECT_TRUE(CoverDown());
        EXPECT_FALSE(Shown(Ui("Dialogs/ProgressDialog")));
        // Compares the whole list, so a second toast for the same failure would fail the test as
        // well as a wrong text.
        EXPECT_EQ(Toasts(), std::vector<std::string>{c.toast});
        EXPECT_FALSE(Game()->gamePlaying);
        EXPECT_FALSE(Exists("getgoogle_42"));
        // A thumbnail is stored only when it came whole and decodes.
        if (Exists("thumb_42")) {
            // When the SVG is at fault the good thumbnail came first and may stay. When the
            // thumbnail is at fault any stored half or error page would differ here.
            EXPECT_EQ(FileSystem::ReadAllText(FileSystem::DataPath("thumb_42")), Thumbnail());
        }
        // The count adds up over the cases, so it is compared with its value before the tap.
        const int before = menuOpened;
        Tap(Ui("TopBar/Back"));
        Run(1);
        EXPECT_EQ(menuOpened, before + 1) << "back leads to the menu";

        // The same server at the same addresses, now without faults: the second opening shows that
        // the failure left nothing behind that keeps the picture from loading.
        server.thumbFault = server.mapFault = Fault::None;
        Open(Record(server), 1);
        EXPECT_EQ(Game()->loadState, GameController::LoadState::Loaded);
        Run(2);
        EXPECT_EQ(Game()->rotationCenter->meshCount(), 2);
    }
}

// A picture's SVG may be larger than a feed: it has a limit of its own.
TEST_F(GameScreenTest, AnSvgLargerThanAFeedStillPlays) {
    PictureServer server;
    server.mapFault = Fault::Padded;
    Open(Record(server));
    EXPECT_EQ(Game()->loadState, GameController::LoadState::Loaded);
    // Makes sure of the test's own premise: were the padded file no larger than a feed may be,
    // playing it would say nothing about a separate limit.
    EXPECT_GT(std::filesystem::file_size(FileSystem::DataPath("getgoogle_42")), HttpRequest::MAX_FEED_BYTES);
    Run(2);
    EXPECT_EQ(Game()->rotationCenter->meshCount(), 2);
}

TEST_F(GameScreenTest, ARefusedConnectionLeavesAUsableScreenAndTheNextOpeningPlays) {
    int port = 0;
    {
        // Started just to learn a free port. At the end of the block it is destroyed, nothing
        // listens there any more, and a connection to that port is refused.
        PictureServer gone;
        port = gone.port;
    }
    GameData record;
    record.itemID = 42;
    record.thumbUrl = "http://127.0.0.1:" + std::to_string(port) + "/thumb";
    record.mapUrl = "http://127.0.0.1:" + std::to_string(port) + "/map";
    Open(record, 1);
    EXPECT_EQ(Game()->loadState, GameController::LoadState::Failed);
    EXPECT_TRUE(CoverDown());
    EXPECT_EQ(Toasts(), std::vector<std::string>{GlobalConstant::ERROR_NETWORK});
    EXPECT_FALSE(Exists("thumb_42"));
    Tap(Ui("TopBar/Back"));
    Run(1);
    EXPECT_EQ(menuOpened, 1);

    // Takes the same port again, so the unchanged record now leads to a server that answers.
    PictureServer back(port);
    Open(record, 1);
    EXPECT_EQ(Game()->loadState, GameController::LoadState::Loaded);
}

// A feed's record cannot make the game copy a local file into its data folder.
TEST_F(GameScreenTest, AFeedRecordNamingALocalFileIsRefused) {
    // A real picture that would decode, so the refusal has to come from the address and not from
    // the content. The capitals in the thumbnail's scheme check that the refusal does not depend
    // on how it is spelled.
    data.Write("secret.png", Thumbnail());
    GameData record;
    record.itemID = 42;
    record.thumbUrl = "FILE://" + (data.path / "secret.png").string();
    record.mapUrl = "file://" + (data.path / "secret.png").string();
    Open(record, 1);
    EXPECT_EQ(Game()->loadState, GameController::LoadState::Failed);
    EXPECT_FALSE(Exists("thumb_42"));
    EXPECT_EQ(Toasts(), std::vector<std::string>{GlobalConstant::ERROR_NETWORK});
}

// Stored files are checked when used: a damaged one is deleted and fetched again next time.
TEST_F(GameScreenTest, ADamagedStoredFileIsDeletedAndFetchedAgain) {
    PictureServer server;
    // Both files are written whole and then the named one is overwritten, so each pass has exactly
    // one damaged file beside a good one.
    for (const char* name : {"thumb_42", "getgoogle_42"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(FileSystem::DataFolder());
        FileSystem::WriteAllText(FileSystem::DataPath("thumb_42"), Thumbnail());
        FileSystem::WriteAllText(FileSystem::DataPath("getgoogle_42"), PICTURE);
        FileSystem::WriteAllText(FileSystem::DataPath(name), "<html>502 Bad Gateway</html>");
        Open(Record(server));
        // The opening that finds the damage fails although the server is well: it deletes the file
        // and does not fetch a replacement itself. The next opening finds the file missing and
        // downloads it.
        EXPECT_EQ(Game()->loadState, GameController::LoadState::Failed);
        EXPECT_EQ(Toasts(), std::vector<std::string>{GlobalConstant::ERROR_LOAD_GAME_DATA});
        EXPECT_TRUE(CoverDown());
        EXPECT_FALSE(Exists(name));
        Open(Record(server));
        EXPECT_EQ(Game()->loadState, GameController::LoadState::Loaded);
    }
}

// A picture that trickles in holds the spinner for the whole time-out unless back stops it: back
// reacts during either download, stops it at once, says nothing and keeps nothing of it.
TEST_F(GameScreenTest, BackDuringADownloadStopsItAndLeadsToTheMenu) {
    for (const bool thumb : {true, false}) {
        SCOPED_TRACE(thumb ? "thumbnail" : "SVG");
        std::filesystem::remove_all(FileSystem::DataFolder());
        PictureServer server;
        (thumb ? server.thumbFault : server.mapFault) = Fault::Trickle;
        GlobalGameState::pickedItem = Record(server);
        Engine::Instance().LoadScreen(GameScreen::INDEX);
        Engine::Instance().Step(DT);
        // The thumbnail is fetched before the SVG, so the SVG's download is the second request.
        // Waiting for this count makes sure that the tap falls into the intended download.
        const int trickling = thumb ? 1 : 2;
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (server.requests < trickling && std::chrono::steady_clock::now() < until) {
            Engine::Instance().Step(DT);
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_EQ(server.requests, trickling);
        // One pending request, even in the second pass: the two files are fetched one after the
        // other.
        ASSERT_EQ(Http::Pending(), 1u);
        const int before = menuOpened;
        Tap(Ui("TopBar/Back"));
        // Looked at straight after the tap, before the screen has had time to go, so the stop is
        // shown to come from the tap and not from the change of screen.
        EXPECT_EQ(Http::Pending(), 0u) << "the download is stopped";
        Run(0.2);
        EXPECT_TRUE(Toasts().empty()) << "back is no failure";
        // The controller is still there 0.2 s after the tap. A load state of Failed or Loaded
        // would mean that the stopped request's ending had been handled as a result.
        EXPECT_EQ(Game()->loadState, GameController::LoadState::Loading) << "nothing of the load ran on";
        Run(1);
        EXPECT_EQ(menuOpened, before + 1) << "back leads to the menu";
        EXPECT_FALSE(Exists("getgoogle_42"));
        // In the first pass the thumbnail itself was stopped, so it must be missing; in the second
        // it had arrived whole before the SVG began, so it stays.
        EXPECT_EQ(Exists("thumb_42"), !thumb);
    }
}

// A data folder that cannot keep the player's progress: the picture opens and plays all the same
// (from memory when its own files cannot be stored either), "Well done!" comes with a toast that
// says why the progress is not kept, once in the run, and the finished list in memory has it.
TEST_F(GameScreenTest, ProgressThatCannotBeSavedIsToldOnceAndPlayGoesOn) {
    enum class Storage { FolderInTheWay, Full, ReadOnly };
    struct Case {
        const char* caption;
        Storage storage;
        const char* toast;
    };
    const Case cases[] = {
        {"a folder where the finished list goes", Storage::FolderInTheWay, GlobalConstant::ERROR_PROGRESS_NOT_SAVED},
        {"full storage, nothing of the picture cached", Storage::Full, GlobalConstant::ERROR_PROGRESS_NOT_SAVED_FULL},
        {"read-only storage, nothing of the picture cached", Storage::ReadOnly,
         GlobalConstant::ERROR_PROGRESS_NOT_SAVED_READ_ONLY},
    };
    PictureServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        std::filesystem::remove_all(FileSystem::DataFolder());
        // Each case stands for a fresh run of the game: the list in memory is dropped, and so is
        // the note that the player has been told, without which the second case would show no
        // toast.
        GlobalData::ResetForTests();
        StoreNotices::ResetForTests();
        // Lives for one pass, so the small volume is gone before the next pass empties the data
        // folder.
        std::optional<TinyVolume> volume;
        if (c.storage == Storage::FolderInTheWay) {
            // A folder under the finished list's own name cannot be opened as a file, and the
            // entry inside keeps a plain delete from clearing it away. The rest of the data folder
            // still takes files, so the picture is cached as usual here.
            std::filesystem::create_directories(std::filesystem::path(FileSystem::DataPath(GlobalData::GAME_FINISHED)) /
                                                "in the way");
        } else {
            volume.emplace(FileSystem::DataFolder());
            // Leaves the whole test and not just this pass. The folder case stands first in the
            // table, so it has run by then.
            if (!volume->mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
            if (c.storage == Storage::Full)
                volume->Fill();
            else
                ASSERT_TRUE(volume->MakeReadOnly());
        }
        // Two solves in one run: 42 brings the toast, 43 fails to be saved in the same way but
        // must stay silent.
        for (const int id : {42, 43}) {
            SCOPED_TRACE(id);
            Open(Record(server, id));
            ASSERT_EQ(Game()->loadState, GameController::LoadState::Loaded) << (Toasts().empty() ? "" : Toasts()[0]);
            Run(2);
            EXPECT_EQ(Game()->rotationCenter->meshCount(), 2);
            const std::vector<std::string> toasts = SolveSeeingToasts();
            EXPECT_TRUE(Shown(Ui("Finished")));
            EXPECT_TRUE(GlobalData::IsGameFinished(id)) << "kept in memory";
            EXPECT_EQ(toasts, id == 42 ? std::vector<std::string>{c.toast} : std::vector<std::string>{})
                << "told once in a run";
        }
    }
}

// Damaged progress is set aside where the player hears of it, beside a copy set aside before.
TEST_F(GameScreenTest, DamagedProgressIsToldAndEveryDamagedCopyKept) {
    PictureServer server;
    // Takes the name a damaged file is normally set aside under, so the new one has to move on to
    // the .1 name instead of overwriting it.
    FileSystem::WriteAllText(FileSystem::DataPath("game_finished.corrupt"), "an earlier one");
    // The JSON breaks off inside the array and cannot be parsed. It is written before the screen
    // opens, since the list is read from disk after that.
    FileSystem::WriteAllText(FileSystem::DataPath("game_finished"), "{\"dataList\": [1, 2");
    Open(Record(server));
    Run(2);
    EXPECT_EQ(SolveSeeingToasts(), std::vector<std::string>{GlobalConstant::ERROR_PROGRESS_DAMAGED});
    EXPECT_EQ(FileSystem::ReadAllText(FileSystem::DataPath("game_finished.corrupt")), "an earlier one");
    EXPECT_EQ(FileSystem::ReadAllText(FileSystem::DataPath("game_finished.corrupt.1")), "{\"dataList\": [1, 2");
    // Picture 42 alone: the entries 1 and 2 of the damaged file are not carried over and survive
    // in the copy set aside.
    EXPECT_EQ(FileSystem::ReadAllText(FileSystem::DataPath("game_finished")), R"({"dataList":[42]})");
}

// A picture redrawn in the catalogue (a higher version) is fetched again under the same names.
TEST_F(GameScreenTest, ANewerVersionOfAPictureIsFetchedAgain) {
    PictureServer server;
    // One piece, where the server's picture has two, so the number of meshes tells which of the
    // two files was played.
    const std::string oneTriangle =
        "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><polygon points='0,0 100,0 0,100'/></svg>";
    FileSystem::WriteAllText(FileSystem::DataPath("thumb_42"), Thumbnail());
    FileSystem::WriteAllText(FileSystem::DataPath("getgoogle_42"), oneTriangle);
    struct Step {
        int version;
        // Counted from the start of the test and not per step.
        int requests;  // in all
        int pieces;
    };
    // Version 1 is satisfied by the stored files: no request, one piece. Version 2 fetches both
    // files: two requests, two pieces. Version 2 again adds no request. Going back to 1 adds none
    // either and still plays two pieces, so a stored file newer than the record is kept.
    for (const Step& s : {Step{1, 0, 1}, Step{2, 2, 2}, Step{2, 2, 2}, Step{1, 2, 2}}) {
        SCOPED_TRACE(s.version);
        GameData record = Record(server);
        record.version = s.version;
        Open(record);
        ASSERT_EQ(Game()->loadState, GameController::LoadState::Loaded);
        Run(2);
        EXPECT_EQ(server.requests, s.requests);
        EXPECT_EQ(Game()->rotationCenter->meshCount(), s.pieces);
    }
    EXPECT_EQ(FileSystem::ReadAllText(FileSystem::DataPath("getgoogle_42")), PICTURE);
}

TEST_F(GameScreenTest, HelpAndSkipArePaidForByRewardedVideos) {
    PictureServer server;
    StartAds(true);
    Open(Record(server));
    Run(8);  // the help button comes 7 s after the picture
    ASSERT_TRUE(Shown(Ui("TopBar/Help")));
    EXPECT_FALSE(Ui("TopBar/Skip")->activeSelf);
    EXPECT_FALSE(Ui("TopBar/Closeness")->activeSelf);

    // A video closed early grants nothing; both presses work again afterwards.
    Tap(Ui("TopBar/Help"));
    Run(0.2);
    SampleVideoOverlay* first = Playing();
    ASSERT_TRUE(first);
    // The request flag stays set while the video is up, and a press meanwhile neither starts
    // another video nor shows a toast.
    Tap(Ui("TopBar/Help"));  // pending: a second press asks nothing
    EXPECT_EQ(Playing(), first);
    EXPECT_TRUE(GlobalGameState::requestHelp);
    EXPECT_TRUE(Toasts().empty());
    // The video lasts 1 s and has run for a fraction of that, so closing it now is closing it
    // early: the request is dropped and the help is not given.
    UiLayout::Find<Button>(Playing()->gameObject, "Skip")->Click();
    Run(0.5);
    EXPECT_FALSE(Playing());
    EXPECT_FALSE(GlobalGameState::requestHelp);
    EXPECT_FALSE(Ui("TopBar/Skip")->activeSelf);

    // A rewarded help shows the skip and the closeness bar.
    Tap(Ui("TopBar/Help"));
    Run(0.3);
    ASSERT_TRUE(Playing());
    // Longer than the 1 s video, so the close button that follows ends a video watched to its end,
    // which is what earns the reward.
    Run(1.2);
    UiLayout::Find<Button>(Playing()->gameObject, "Close")->Click();
    Run(0.5);
    EXPECT_FALSE(Ui("TopBar/Help")->activeSelf);
    EXPECT_TRUE(Shown(Ui("TopBar/Skip")));
    ASSERT_TRUE(Ui("TopBar/Closeness")->activeSelf);
    const float closeness = Game()->progressBar->value();
    // The bar is full at a difference of 0 and empty at 3: a difference of 1.5 gives (3 - 1.5) / 3
    // = 0.5.
    EXPECT_NEAR(closeness, (3 - Game()->rotationCenter->GetDeltaAngle()) / 3, 1e-5);

    // A rewarded skip solves the picture.
    Run(0.5);
    Tap(Ui("TopBar/Skip"));
    Run(0.3);
    ASSERT_TRUE(Playing());
    Run(1.2);
    UiLayout::Find<Button>(Playing()->gameObject, "Close")->Click();
    Run(3);
    EXPECT_TRUE(Game()->gameChanged);
    EXPECT_FALSE(Ui("TopBar/Closeness")->activeSelf) << "the bar goes with the end";
    // A picture solved by the paid skip counts as finished like one solved by hand.
    EXPECT_TRUE(GlobalData::IsGameFinished(42));
}

TEST_F(GameScreenTest, WithoutAVideoHelpShowsTheToastAndStaysUsable) {
    PictureServer server;
    StartAds(false);
    Open(Record(server));
    Run(8);
    // Pressed twice to show that the first refusal left no pending request behind that would
    // swallow the second press.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        Tap(Ui("TopBar/Help"));
        EXPECT_FALSE(GlobalGameState::requestHelp) << "the request is withdrawn";
        Run(0.1);
        EXPECT_EQ(Toasts().back(), GlobalConstant::ErrorRewardAdNotAvailable);
        // Lets the toast go, so that the one seen in the second pass is its own and none is left
        // after the loop.
        Run(3);
    }
    EXPECT_EQ(Toasts().size(), 0u);
    // Presses before the load or after the end do nothing.
    Solve();
    // The handlers are called directly, so the check does not rest on the buttons being hidden
    // after the solve.
    Game()->OnHelpButtonClicked();
    Game()->OnSkipButtonClicked();
    EXPECT_FALSE(GlobalGameState::requestHelp || GlobalGameState::requestSkip);
}

TEST_F(GameScreenTest, ASolvedPictureIsRecordedAndSurvivesARestartOfTheStore) {
    PictureServer server;
    Open(Record(server));
    Run(2);
    Solve();
    EXPECT_TRUE(Shown(Ui("Finished")));
    EXPECT_FALSE(Ui("TopBar/Back")->activeSelf);
    EXPECT_TRUE(GlobalGameState::newGameFinished);
    EXPECT_TRUE(GlobalGameState::pickedItem->isFinished);
    // The buttons slid up to the anchor, the message sits 190 units above it.
    const float anchorY = Ui("Finished/Anchor")->localPosition.y;
    for (const char* b : {"Next", "Instagram", "Share", "Save"})
        EXPECT_FLOAT_EQ(Ui(std::string("Finished/") + b)->localPosition.y, anchorY) << b;
    EXPECT_FLOAT_EQ(Ui("Finished/Message")->localPosition.y, anchorY + 190);

    // The reset empties the list in memory and the next call reads it back from the data folder,
    // so the check passes only if the solve was really written.
    GlobalData::ResetForTests();
    GlobalData::InitGlobalData();
    EXPECT_TRUE(GlobalData::IsGameFinished(42));

    // Solved in this play: the pause notice records the picture to draw.
    Game()->OnApplicationPause(true);
    EXPECT_EQ(SettingsStore::GetString(GlobalConstant::REQUEST_DRAW_THUMB), "42");

    // Next after a solve goes to the menu.
    Tap(Ui("Finished/Next"));
    Run(1);
    EXPECT_EQ(menuOpened, 1);
}

TEST_F(GameScreenTest, AFinishedPictureOpensFinishedAndNextOffersAReplay) {
    PictureServer server;
    GameData record = Record(server);
    record.isFinished = true;
    // Both files are stored beforehand, so the count of 0 requests below shows that a finished
    // picture opens without the network.
    FileSystem::WriteAllText(FileSystem::DataPath("thumb_42"), Thumbnail());
    FileSystem::WriteAllText(FileSystem::DataPath("getgoogle_42"), PICTURE);
    Open(record);
    Run(1);
    EXPECT_EQ(server.requests, 0);
    EXPECT_EQ(Game()->rotationCenter->meshCount(), 0) << "no pieces for a finished picture";
    EXPECT_TRUE(Shown(Ui("Finished")));
    EXPECT_TRUE(Shown(Ui("TopBar/Back")));
    EXPECT_FALSE(Exists(GlobalData::GAME_FINISHED)) << "nothing written";
    EXPECT_FALSE(Ui("Dialogs/RateUs"));
    Game()->OnApplicationPause(true);
    // The counterpart of the solved picture's test: the same pause leaves a request to draw there
    // and none here.
    EXPECT_FALSE(SettingsStore::HasKey(GlobalConstant::REQUEST_DRAW_THUMB)) << "not solved in this play";

    Tap(Ui("Finished/Next"));
    Run(0.5);
    EXPECT_EQ(menuOpened, 0);
    ASSERT_TRUE(Shown(Ui("Dialogs/ReplayDialog")));
    // The replay loads the screen again by itself, without Open; the files are local, so the 3 s
    // of engine time suffice for the load.
    Tap(UiLayout::Find(Ui("Dialogs/ReplayDialog"), "Action"));
    Run(3);
    EXPECT_EQ(Game()->loadState, GameController::LoadState::Loaded);
    EXPECT_TRUE(GlobalGameState::requestReplay);
    EXPECT_FALSE(Shown(Ui("Finished")));
    EXPECT_EQ(Game()->rotationCenter->meshCount(), 2) << "played again";
    EXPECT_TRUE(Game()->gamePlaying);
}

// The pack's continue panel: "Continue" shows a finished picture finished, "Replay" plays it again.
TEST_F(GameScreenTest, AFinishedPictureOpenedForAReplayIsPlayedAgain) {
    PictureServer server;
    FileSystem::WriteAllText(FileSystem::DataPath("thumb_42"), Thumbnail());
    FileSystem::WriteAllText(FileSystem::DataPath("getgoogle_42"), PICTURE);
    // Puts the picture on the finished list before either opening, so the last check of the loop
    // shows that a replay does not take it off again.
    GlobalData::CacheNewGame(Record(server));
    // The replay comes last on purpose: the solve after the loop needs a picture that is being
    // played, and a finished one has no pieces.
    for (const bool replay : {false, true}) {
        SCOPED_TRACE(replay ? "replay" : "continue");
        GameData record = Record(server);
        record.isFinished = true;
        // Set before Open, because the screen decides while loading whether a finished record is
        // shown or played.
        GlobalGameState::requestReplay = replay;
        Open(record);
        Run(2);
        EXPECT_EQ(Game()->rotationCenter->meshCount(), replay ? 2 : 0);
        EXPECT_EQ(Game()->gamePlaying, replay);
        EXPECT_EQ(Shown(Ui("Finished")), !replay);
        EXPECT_EQ(GlobalGameState::pickedItem->isFinished, !replay) << "the menu's record follows";
        EXPECT_TRUE(GlobalData::IsGameFinished(42)) << "the finished list keeps it";
    }
    Solve();
    EXPECT_TRUE(Game()->gameChanged) << "solved in this play";
    Tap(Ui("Finished/Next"));
    Run(1);
    // The record was opened as finished, yet the solve in this play decides: next behaves as after
    // a first solve.
    EXPECT_EQ(menuOpened, 1) << "next leads to the menu, not to the replay dialog";
}

TEST_F(GameScreenTest, SaveShareAndTheHashtag) {
    PictureServer server;
    Open(Record(server));
    Run(2);
    Solve();

    Tap(Ui("Finished/Save"));
    Run(0.5);
    ASSERT_EQ(saved->saved.size(), 1u);
    EXPECT_EQ(saved->saved[0].album, "Shardlume");
    // Save and share both go through this file in the cache folder; 8 is the width of the test
    // thumbnail.
    const auto png = Util::LoadTexture(FileSystem::CacheFolder() + "/shared img.png");
    EXPECT_EQ(png->width, 8);
    // The toast says where the picture went: the album, as the recorder names it.
    EXPECT_EQ(Toasts().back(), "Picture saved in Shardlume.");

    // Without the permission: it is asked for, nothing is saved, no message.
    saved->permission = false;
    // Waits for the earlier toast to go, or the empty list below could not show that the refused
    // save says nothing.
    Run(3);
    Tap(Ui("Finished/Save"));
    Run(0.5);
    EXPECT_EQ(saved->permissionRequests, 1);
    EXPECT_EQ(saved->saved.size(), 1u);
    EXPECT_TRUE(Toasts().empty());

    Tap(Ui("Finished/Share"));
    Run(0.5);
    ASSERT_EQ(shares->shared.size(), 1u);
    EXPECT_EQ(shares->shared[0].filePath, FileSystem::CacheFolder() + "/shared img.png");
    EXPECT_EQ(shares->shared[0].targetPackage, "");

    Tap(Ui("Finished/Instagram"));
    Run(0.5);
    // Still the one share from before: without the app installed the press ends in the toast and
    // hands nothing over.
    EXPECT_EQ(shares->shared.size(), 1u);
    EXPECT_EQ(Toasts().back(), GameFinishedPanel::MESSAGE_INSTAGRAM_NOT_EXISTED);
    shares->installed = {GameFinishedPanel::INSTAGRAM_PACKAGE};
    Tap(Ui("Finished/Instagram"));
    Run(0.5);
    ASSERT_EQ(shares->shared.size(), 2u);
    EXPECT_EQ(shares->shared[1].targetPackage, GameFinishedPanel::INSTAGRAM_PACKAGE);
    EXPECT_FALSE(Shown(Ui("Dialogs/ProgressDialog")));

    Run(3);
    Tap(Ui("Finished/Message/Hashtag"));
    EXPECT_EQ(Clipboard::GetText(), "#Shardlume");
}

// The rate-us schedule (2, 5): after the 2nd solve of the process, then every 5th; the stored
// index stops at the last entry and a longer stored index reads as the last.
TEST_F(GameScreenTest, RateUsFollowsItsSchedule) {
    PictureServer server;
    Open(Record(server));
    struct Step {
        int solves;
        int rateUsShown;
        int storedIndex;
    };
    // The first entry is due at solve 2 and moves the index from 0 to 1, and counting starts
    // afresh. From then on the entry 5 applies: solve 6 is the 4th since and shows nothing, solve
    // 7 is the 5th and solve 12 the next 5th. The index stays at 1, the last of the two entries.
    const Step steps[] = {{1, 0, 0}, {2, 1, 1}, {6, 1, 1}, {7, 2, 1}, {12, 3, 1}};
    int solves = 0, shown = 0;
    for (const Step& s : steps) {
        while (solves < s.solves) {
            ++solves;
            // Each call counts as one solve, so the schedule is run through without playing twelve
            // pictures.
            Game()->finishedPanel->RequestShowRateUs();
            Run(0.1);
            // Counts the dialog just opened; the loop after it destroys that dialog, and the short
            // run lets it go, so the same one is not counted again at the next solve.
            for (SceneObject* o : Ui("Dialogs")->children()) shown += o->name == "RateUs";
            for (SceneObject* o : Ui("Dialogs")->children())
                if (o->name == "RateUs") Scene::Current().Destroy(o);
            Run(0.1);
        }
        EXPECT_EQ(shown, s.rateUsShown) << "after " << s.solves;
        EXPECT_EQ(SettingsStore::GetInt(GameFinishedPanel::CURRENT_DELAY_FINISHED), s.storedIndex)
            << "after " << s.solves;
    }
    // Index 9 lies beyond the two entries. With 4 solves counted, the call makes it 5, which meets
    // the last entry, and the counter goes back to 0.
    SettingsStore::SetInt(GameFinishedPanel::CURRENT_DELAY_FINISHED, 9);
    GameFinishedPanel::totalFinishedGame = 4;
    Game()->finishedPanel->RequestShowRateUs();
    EXPECT_EQ(GameFinishedPanel::totalFinishedGame, 0) << "the last entry (5) counts";
}

}  // namespace
