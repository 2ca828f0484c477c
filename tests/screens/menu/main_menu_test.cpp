// The main menu on the headless engine over a small catalogue served by a real server on
// 127.0.0.1: the start-up chain, its failures and retries, category caches, the way to the game
// screen and back, a new day.
#include "screens/menu/main_menu.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#include "catalogue/catalogue_base.h"
#include "catalogue/global_data.h"
#include "catalogue_server.h"
#include "game/game_state.h"
#include "game/services/ad_manager.h"
#include "menu_probes.h"
#include "platform/anim/animator.h"
#include "platform/core/clock.h"
#include "platform/input/back_request.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "platform/util/util.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/transitions.h"
#include "screens/game_screen/game_controller.h"
#include "screens/menu/pack_controller.h"
#include "screens/menu/top_page_pager.h"
#include "screens/settings/settings_controller.h"
#include "screens_fixture.h"

namespace {

namespace fs = std::filesystem;

// The daily feed of WriteCatalogue is built around this day: one picture for tomorrow, one for
// today and one for yesterday. Moving the date means moving those entries and the dates of the top
// pages with it.
const DateTime TODAY{2026, 3, 6, 10, 0, 0};
// These ids have to match the categoryID values in the categories feed that WriteCatalogue writes.
constexpr int SEA = 11, SKY = 12, BONUS = 13;

// Pictures of a list one folder down ("lists/"): their files are one folder up.
std::string Picture(int id, int kind, const std::string& name, const std::string& title = "", int y = -1, int m = -1,
                    int d = -1, const std::string& up = "../") {
    GameData g;
    g.itemID = id;
    g.itemKind = kind;
    g.title = title;
    g.year = y;
    g.month = m;
    g.day = d;
    // The addresses are relative to the feed that holds the record. With the default prefix a list
    // at lists/sea.json reaches thumbs/ beside its own folder; daily.json lies at the top of the
    // catalogue and passes an empty prefix instead.
    g.thumbUrl = up + "thumbs/" + name + ".png";
    g.mapUrl = up + "pictures/" + name + ".svg";
    return ToJson(g);
}

// The records are JSON already and are joined as they are, so a test can slip in a broken or blank
// one. No records give a valid feed with an empty list.
std::string List(const std::vector<std::string>& records) {
    std::string out = "{\"dataList\":[";
    for (size_t i = 0; i < records.size(); ++i) out += (i ? "," : "") + records[i];
    return out + "]}";
}

// A catalogue folder with capitals in its name, as a picture maker's folder may be.
class MainMenuTest : public ScreensTest {
public:
    static constexpr const char* FOLDER = "Cat";

    void SetUp() override {
        // The clock and the catalogue are in place before the server starts, and the base address
        // can be set only once the server has its port. The tutorial mark comes last; without it a
        // launch opens the tutorial in place of the menu.
        ScreensTest::SetUp();
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
        Clock::Set(TODAY);
        WriteCatalogue();
        server = std::make_unique<CatalogueServer>(site.path);
        std::string error;
        ASSERT_TRUE(CatalogueBase::Set(server->Base() + FOLDER + "/", error)) << error;
        SettingsStore::SetInt(GlobalConstant::TUT_COMPLETED_KEY, 1);
        Register();
    }
    // As a new process: the screens, the app's ad service, nothing of a menu before.
    void Restart() {
        // Memory is cleared, while the files on disk stay, so a test that needs an empty cache has
        // to remove it itself. The server is the same one: its address is part of the lists'
        // addresses, and the cache files are named after those. The field menu still holds the old
        // controller until Open sets it again.
        Http::AbortAll();
        Engine::Instance().Reset();
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
        server->ClearLog();
        server->ClearFaults();
        Register();
    }
    void Register() {
        // The result is kept in built, because the screen is made inside the engine's load, where
        // an assertion could not stop the test. Open checks it afterwards.
        Engine::Instance().RegisterScreen(MainMenuScreen::INDEX, [this] {
            std::string e;
            built = MainMenuScreen::Build(e);
            EXPECT_TRUE(built) << e;
        });
        // The game and the tutorial are replaced by counters, so a test sees that one was opened
        // without running it.
        Engine::Instance().RegisterScreen(1, [this] { ++gameLoads; });
        Engine::Instance().RegisterScreen(2, [this] { ++tutorialLoads; });
        // The ad service is made outside the menu's screen, as the app does it, and the tests read
        // through this pointer what the menu's feeds have filled in.
        ads = Scene::Current().CreateObject("Ads")->AddComponent<AdManager>();
        gameLoads = tutorialLoads = 0;
    }
    void TearDown() override {
        // Requests are dropped first, while the server they talk to still exists; the engine goes
        // next and the server after it.
        Http::AbortAll();
        Engine::Instance().Reset();
        server.reset();
        CatalogueBase::Reset();
        Clock::UseSystemTime();
        // The safe area is static and would otherwise carry over from the notch test into
        // whichever test runs next.
        Screen::safeX = Screen::safeY = Screen::safeWidth = Screen::safeHeight = 0;
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
        ScreensTest::TearDown();
    }

    void Put(const std::string& path, const std::string& text) const {
        const fs::path file = site.path / FOLDER / path;
        // A feed may lie in a folder that does not exist yet, such as packs/. The stream below is
        // a temporary that closes at the end of its statement, so the server finds the whole file
        // from then on.
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // The form in which the server logs requests and takes faults: a leading slash, then the
    // catalogue's folder.
    std::string Path(const std::string& name) const { return std::string("/") + FOLDER + "/" + name; }

    void WriteCatalogue() {
        // Tests also call this to bring back the good feeds after overwriting some of them. It
        // rewrites its own files and leaves other files where they are.
        Put("ad_config.json", R"({"listAdConfig":[{"adProvider":"admob","adKind":1003}]})");
        Put("ad_display.json", R"({"fullBeforePlay":true,"fullAfterPlay":false})");
        // The first address is written as Lists/Sea.json while the file is lists/sea.json. The
        // start-up test expects the small letters in the resolved address, with the folder Cat
        // keeping its capital.
        Put("categories.json", R"({"dataList":[
            {"title":"Sea","categoryID":11,"requestUrl":"Lists/Sea.json"},
            {"title":"Sky","categoryID":12,"requestUrl":"lists/sky.json"},
            {"title":"Bonus","categoryID":13,"requestUrl":"","bonus":true}]})");
        // The sea list has 30 pictures with ids from 100 and the sky list 40 with ids from 200, so
        // a count or an id is enough to tell which list is on screen.
        std::vector<std::string> sea;
        for (int i = 0; i < 30; ++i)
            sea.push_back(Picture(100 + i, GameData::ITEM_KIND_FREE_MEDIUM, "sea-" + std::to_string(i)));
        // The one locked picture shows that kinds are unlocked on loading, and its accented title
        // shows that text passes through the download and the cache unchanged.
        sea[1] = Picture(101, GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM, "sea-1", "Café au lait");
        seaFeed = List(sea);
        Put("lists/sea.json", seaFeed);
        std::vector<std::string> sky;
        for (int i = 0; i < 40; ++i)
            sky.push_back(Picture(200 + i, GameData::ITEM_KIND_FREE_MEDIUM, "sky-" + std::to_string(i)));
        Put("lists/sky.json", List(sky));
        // The header has no day, and the picture for 7 March is still ahead of TODAY, so three of
        // the four entries are left once the list is cut at the day.
        Put("daily.json", List({Picture(300, GameData::ITEM_KIND_MONTH, "", "March 2026", 2026, 3, -1, ""),
                                Picture(307, GameData::ITEM_KIND_FREE_MEDIUM, "d7", "", 2026, 3, 7, ""),
                                Picture(306, GameData::ITEM_KIND_FREE_MEDIUM, "d6", "Dawn", 2026, 3, 6, ""),
                                Picture(305, GameData::ITEM_KIND_FREE_MEDIUM, "d5", "", 2026, 3, 5, "")}));
        // The first page is active through 2026 and the second ended in February 2025. With the
        // daily picture of the day in front, the pager gets two cards.
        Put("top_pages.json", R"({"pages":[
            {"Title":"Open","ItemID":1,"ItemKind":1002,"RequestUrl":"https://example.org/","ThumbUrl":"thumbs/t.png",
             "ActiveFrom":20260101,"ActiveEnd":20261231},
            {"Title":"Gone","ItemID":2,"ItemKind":1002,"ActiveFrom":20250101,"ActiveEnd":20250201}]})");
    }

    // Frames (with real time for the network) until `done` holds.
    template <typename F>
    bool RunUntil(F done, double seconds = 10) {
        return MenuProbes::RunUntil(done, seconds, DT);
    }
    // The menu as a plain launch opens it, with a short time-out for its feeds.
    void Open() {
        Engine::Instance().LoadScreen(MainMenuScreen::INDEX);
        // The controller is looked up after one step of the engine, by which time the screen has
        // to be built.
        Engine::Instance().Step(DT);
        ASSERT_TRUE(built);
        menu = MainMenuController::instance;
        ASSERT_TRUE(menu);
        // One second keeps the stalled cases short. It also sets the scale for stallMs: a stall of
        // 4000 ms is a failed request, one of 600 ms is just a slow answer.
        menu->requestTimeout = 1;
    }
    bool Loaded() const {
        // An empty list does not count as loaded, so a test that expects one has to wait on a
        // condition of its own. The check on pending requests covers the thumbnails too.
        return menu && menu->verticalListView && !menu->verticalListView->listGameData.empty() && !ErrorShown() &&
               Http::Pending() == 0;
    }
    void OpenLoaded() {
        Open();
        ASSERT_TRUE(RunUntil([this] { return Loaded(); })) << "the menu did not load";
        // Thumbnails and fades that begin with the first shown list get half a second to settle
        // before a test taps anything.
        Run(0.5);
    }
    static SceneObject* ErrorDialog() { return MenuProbes::ErrorDialog(); }
    static bool ErrorShown() { return MenuProbes::ErrorShown(); }
    static std::string ErrorMessage() { return UiLayout::Find<Text>(ErrorDialog(), "Message")->text; }
    static std::vector<std::string> Toasts() { return MenuProbes::Toasts(); }
    std::vector<std::string> Feeds() {
        std::vector<std::string> out;
        for (const auto& p : server->Log())
            if (p.size() > 5 && p.substr(p.size() - 5) == ".json") out.push_back(p);
        return out;
    }
    size_t CategoryButtons() const { return menu->topCategoryListContent->children().size(); }
    // These are the ids the list view holds, as against the store's lists, which go through Ids.
    // Several tests compare both, since a late download could change one and not the other.
    std::vector<int> ListIds() const {
        std::vector<int> ids;
        for (const GameData& g : menu->verticalListView->listGameData) ids.push_back(g.itemID);
        return ids;
    }
    static std::vector<int> Ids(const std::vector<GameData>& list) {
        std::vector<int> ids;
        for (const GameData& g : list) ids.push_back(g.itemID);
        return ids;
    }
    static bool Selected(SceneObject* o) {
        // A missing object or one without an animator counts as not selected, so a wrong index
        // fails the expectation instead of crashing the run.
        auto* a = o ? o->GetComponent<Animator>() : nullptr;
        return a && a->GetBool("IsSelected");
    }
    // The TAB_ constants double as child indices of the bottom menu, so its buttons have to stay
    // in that order.
    SceneObject* Tab(int i) const { return menu->bottomMenu->children()[i]; }
    SceneObject* CategoryButton(int i) const { return menu->topCategoryListContent->children()[i]; }
    // The category as the menu holds it once the feed has come: its list's address resolved.
    Category CategoryWith(int id) const {
        Category c;
        c.categoryID = id;
        // The cache file's name comes from this address, so it has to match the one the menu
        // resolves to the letter. Any id other than SEA gives the sky list.
        c.requestUrl = server->Base() + FOLDER + (id == SEA ? "/lists/sea.json" : "/lists/sky.json");
        return c;
    }
    std::string CacheFile(int id) const { return FileSystem::DataPath(CategoryWith(id).GetFileName()); }
    // A cache file of the category stamped `minutesAgo` before now.
    void WriteCache(int id, const std::string& text, double minutesAgo) {
        // The stamp is made by the store itself with the clock turned back: 59 minutes ago puts it
        // at 09:01 for a launch at 10:00, and a negative number puts it ahead. The store is then
        // dropped from memory, so the launch has to read the stamp from disk.
        Util::WriteCompressFile(CacheFile(id), text);
        GlobalData::InitGlobalData();
        Clock::Set(TODAY.AddSeconds(static_cast<int64_t>(-minutesAgo * 60)));
        GlobalData::CacheNewCategory(CategoryWith(id));
        Clock::Set(TODAY);
        GlobalData::ResetForTests();
    }

    TempFolder site;
    std::unique_ptr<CatalogueServer> server;
    std::string seaFeed;
    MainMenuController* menu = nullptr;
    AdManager* ads = nullptr;
    bool built = false;
    int gameLoads = 0, tutorialLoads = 0;
};

TEST_F(MainMenuTest, StartUpChainLoadsEveryFeedInOrderThenTheFirstCategory) {
    OpenLoaded();
    // The whole log is compared, so a feed asked twice or out of turn fails as well. The list of
    // the first category comes last, because its address is known only from the categories feed.
    EXPECT_EQ(Feeds(),
              (std::vector<std::string>{Path("ad_config.json"), Path("ad_display.json"), Path("categories.json"),
                                        Path("daily.json"), Path("top_pages.json"), Path("lists/sea.json")}));
    ASSERT_EQ(ads->listAdConfig.size(), 1u);
    EXPECT_EQ(ads->listAdConfig[0].adProvider, "admob");
    ASSERT_TRUE(GlobalData::adDisplayConfig);
    EXPECT_TRUE(GlobalData::adDisplayConfig->fullBeforePlay);

    ASSERT_EQ(CategoryButtons(), 3u);
    EXPECT_EQ(UiLayout::Find<Text>(CategoryButton(1), "Label")->text, "Sky");
    // With nothing chosen before, the menu opens on the first category of the library tab.
    EXPECT_TRUE(Selected(CategoryButton(0)));
    EXPECT_FALSE(Selected(CategoryButton(1)));
    EXPECT_TRUE(Selected(Tab(MainMenuController::TAB_LIBRARY)));
    EXPECT_EQ(GlobalGameState::selectedCategoryIndex, 0);
    EXPECT_EQ(GlobalGameState::dateOpenGame, "20260306");

    // Addresses inside the feeds are read against the feed that holds them.
    const std::string base = server->Base() + FOLDER + "/";
    // The stored address is absolute already, and the pictures below are in turn resolved against
    // the list's address: ../pictures/ from lists/ ends beside that folder.
    EXPECT_EQ(GlobalData::ListCategory[0].requestUrl, base + "lists/sea.json");
    ASSERT_EQ(GlobalData::ListGameData.size(), 30u);
    EXPECT_EQ(GlobalData::ListGameData[0].mapUrl, base + "pictures/sea-0.svg");
    EXPECT_EQ(GlobalData::ListGameData[1].itemKind, GameData::ITEM_KIND_FREE_MEDIUM) << "a video picture unlocked";

    // Today's daily picture in front of the one active page; tomorrow's picture is not out yet.
    ASSERT_TRUE(GlobalData::pageItemDataList);
    const auto& pages = GlobalData::pageItemDataList->pages;
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].ItemID, 306);
    EXPECT_EQ(pages[0].Title, "06\nMarch");
    EXPECT_EQ(pages[0].ThumbUrl, base + "thumbs/d6.png");
    EXPECT_EQ(pages[1].ThumbUrl, base + "thumbs/t.png");
    EXPECT_EQ(menu->snapPagerController->pageItems.size(), 2u);
    // Picture 307 is dated 7 March and is left out until that day; the rest keep the feed's order.
    EXPECT_EQ(Ids(GlobalData::dailyDataList->dataList), (std::vector<int>{300, 306, 305}));

    EXPECT_EQ(PanelBlockTouchController::instance->gameObject->opacity, 0.0f) << "the cover is gone";
    EXPECT_EQ(gameLoads + tutorialLoads, 0);
}

TEST_F(MainMenuTest, WithoutTheTutorialDoneTheTutorialOpensAndNothingLoads) {
    // This wipes the tutorial mark that SetUp has written, which makes the launch a first one.
    SettingsStore::DeleteAll();
    Engine::Instance().LoadScreen(MainMenuScreen::INDEX);
    Run(0.5);
    EXPECT_EQ(tutorialLoads, 1);
    EXPECT_EQ(GlobalGameState::gameMode, GlobalGameState::GameMode::Tutorial);
    // The switch to the tutorial comes before the store is initialised and before the first
    // request, so neither may have happened.
    EXPECT_FALSE(GlobalData::gameFinishedDataList) << "the store is not loaded";
    EXPECT_TRUE(server->Log().empty());
}

// Each feed fails in each way in turn.
class MainMenuFeedFaultTest : public MainMenuTest, public ::testing::WithParamInterface<const char*> {};

// A catalogue feed's fault gives its dialog, whose "Retry" recovers; an ad feed's covers nothing (the
// game plays without ads) and the feed is asked again in the background until it comes.
TEST_P(MainMenuFeedFaultTest, EachFaultIsHandledAndTheMenuRecovers) {
    const std::string feed = GetParam();
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the prefix.
    const bool adFeed = feed.rfind("ad_", 0) == 0;
    enum class How { Refused, Status500, Stall, NotJson, Truncated, Empty };
    struct Case {
        const char* caption;
        How how;
    };
    const Case cases[] = {{"refused", How::Refused},  {"status 500", How::Status500}, {"stalled", How::Stall},
                          {"not JSON", How::NotJson}, {"truncated", How::Truncated},  {"empty", How::Empty}};
    // A port nobody listens on.
    int closedPort = 0;
    {
        // The server takes a free port and gives it back when the block ends, which leaves a port
        // where connections are refused.
        CatalogueServer gone(site.path);
        closedPort = gone.Port();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(feed + ", " + c.caption);
        Restart();
        // Four times the time-out that Open sets, so the stalled feed ends as a timed-out request.
        server->stallMs = 4000;
        switch (c.how) {
            case How::Status500: server->SetFault(Path(feed), CatalogueServer::Fault::Status500); break;
            case How::Stall: server->SetFault(Path(feed), CatalogueServer::Fault::Stall); break;
            case How::NotJson: server->SetFault(Path(feed), CatalogueServer::Fault::NotJson); break;
            case How::Truncated: server->SetFault(Path(feed), CatalogueServer::Fault::Truncated); break;
            case How::Empty: server->SetFault(Path(feed), CatalogueServer::Fault::Empty); break;
            // No fault is set on the server for this case; the menu's own address for the feed is
            // changed further down.
            case How::Refused: break;
        }
        Open();
        // Refused: this one feed points at a closed port until the player retries.
        const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort) + "/" + feed;
        std::string* setting = feed == "ad_config.json"    ? &menu->adConfigUrl
                               : feed == "ad_display.json" ? &menu->adDisplayConfig
                               : feed == "categories.json" ? &menu->categoryUrl
                               : feed == "daily.json"      ? &menu->dailyArtUrl
                                                           : &menu->topPageUrl;
        // The address is a public field of the controller and is put back before the recovery, so
        // the same menu has to load without being rebuilt.
        const std::string good = *setting;
        if (c.how == How::Refused) *setting = refused;

        if (adFeed) {
            // A short pause between retries lets several of them happen within the test's time.
            menu->adRetrySeconds = 0.2;
            // The flag gathers over all frames, since a dialog that opened and closed again
            // between two checks would otherwise go unnoticed.
            bool covered = false;
            ASSERT_TRUE(RunUntil([&] {
                covered = covered || ErrorShown();
                return Loaded();
            })) << "the menu did not load";
            // Asked again while the fault lasts, and only it: the catalogue loads once, the pager fills once.
            if (c.how != How::Refused) {
                // Three requests mean the first one and at least two retries.
                EXPECT_TRUE(RunUntil([&] {
                    covered = covered || ErrorShown();
                    return server->Requests(Path(feed)) >= 3;
                }));
            } else {
                // Refused requests do not reach the server and cannot be counted there, so this
                // case just gives the retries 1.5 seconds, several pauses of 0.2.
                Run(1.5);
            }
            EXPECT_FALSE(covered) << "a dialog covered the menu";
            // A retry of an ad feed must not run the rest of the chain again; a second request
            // here would also mean a second set of cards and buttons.
            EXPECT_EQ(server->Requests(Path("categories.json")), 1);
            EXPECT_EQ(server->Requests(Path("top_pages.json")), 1);
            EXPECT_EQ(menu->snapPagerController->pageItems.size(), 2u);
            EXPECT_EQ(menu->snapPagerController->pageIndicators.size(), 2u);
            EXPECT_EQ(CategoryButtons(), 3u);
            EXPECT_EQ(ListIds().size(), 30u);

            server->ClearFaults();
            *setting = good;
            // Both ad feeds have to be in and the retrying over. The fault hit one of them, but
            // the end state is the same whichever it was.
            ASSERT_TRUE(RunUntil([&] {
                return ads->listAdConfig.size() == 1 && GlobalData::adDisplayConfig && !menu->adRetrying;
            })) << "the feed did not come once it was back";
            EXPECT_TRUE(GlobalData::adDisplayConfig->fullBeforePlay);
            EXPECT_TRUE(ads->alreadyLoad) << "the ad networks started";
            // Three seconds are fifteen pauses of 0.2, so a retry loop still running would show up
            // as a higher count.
            const int asked = server->Requests(Path(feed));
            Run(3);
            EXPECT_EQ(server->Requests(Path(feed)), asked) << "not asked again once it came";
            EXPECT_FALSE(ErrorShown());
            // An ad feed has no dialog, so the part about Retry below is for the catalogue feeds.
            continue;
        }
        ASSERT_TRUE(RunUntil([] { return ErrorShown(); })) << "no error dialog";
        EXPECT_EQ(ErrorMessage(), GlobalConstant::ERROR_LOAD_GAME_DATA);
        EXPECT_EQ(UiLayout::Find<Text>(ErrorDialog(), "Action/Label")->text, "Retry");

        server->ClearFaults();
        *setting = good;
        // The dialog gets time to finish opening before it is tapped.
        Run(0.5);
        // The failed attempts are in the log too, so the counts are taken after the feed is mended
        // and before the tap. Any increase then comes from Retry.
        const int before = server->Requests(Path(feed)), pagesBefore = server->Requests(Path("top_pages.json"));
        Tap(UiLayout::Find(ErrorDialog(), "Action"));
        // The chain ends on the top pages, then shows the first category.
        ASSERT_TRUE(RunUntil([&] {
            return server->Requests(Path(feed)) > before && server->Requests(Path("top_pages.json")) > pagesBefore &&
                   Loaded();
        })) << "Retry did not load the menu";
        Run(0.3);
        EXPECT_FALSE(ErrorShown());
        EXPECT_EQ(CategoryButtons(), 3u) << "a retry does not add a second bar";
        EXPECT_EQ(GlobalData::ListGameData.size(), 30u) << "nor a second copy of the list";
        EXPECT_EQ(ListIds().size(), 30u);
        EXPECT_EQ(menu->snapPagerController->pageItems.size(), 2u) << "nor a second set of cards";
    }
}

INSTANTIATE_TEST_SUITE_P(Feeds, MainMenuFeedFaultTest,
                         ::testing::Values("ad_config.json", "ad_display.json", "categories.json", "daily.json",
                                           "top_pages.json"),
                         [](const auto& info) {
                             // A test's name may hold only letters, digits and underscores, so the
                             // ending is cut off: ad_config.json becomes ad_config.
                             const std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(MainMenuTest, TheServerDownAtLaunchThenBack) {
    // The base address was set while the server was up and is not set again, so after Start it has
    // to answer on the same port.
    server->Stop();
    Open();
    // Long enough that there are moments between two retries with no request pending, which the
    // second wait below looks for.
    menu->adRetrySeconds = 0.5;
    // Both ad feeds fail without a word; the categories' dialog stops the chain there.
    ASSERT_TRUE(RunUntil([] { return ErrorShown(); }));
    ASSERT_TRUE(RunUntil([] { return Http::Pending() == 0 && ErrorShown(); }));
    // The ad feeds go on being retried during this second; their failures must not change the
    // dialog or let the chain run on.
    Run(1);
    EXPECT_EQ(ErrorMessage(), GlobalConstant::ERROR_LOAD_GAME_DATA);
    EXPECT_TRUE(GlobalData::ListCategory.empty());
    server->Start();
    Tap(UiLayout::Find(ErrorDialog(), "Action"));
    ASSERT_TRUE(RunUntil([this] { return Loaded(); }));
    EXPECT_EQ(CategoryButtons(), 3u);
    // The ads come by themselves.
    EXPECT_TRUE(RunUntil([this] { return ads->listAdConfig.size() == 1 && GlobalData::adDisplayConfig; }));
}

TEST_F(MainMenuTest, NoPageLeftForTheDayIsAnError) {
    // One page is over and the other has no dates, and the only daily picture is yesterday's, so
    // none is put in front. The pager would be empty, and that counts as a failed start.
    Put("top_pages.json", R"({"pages":[{"Title":"Gone","ItemID":2,"ActiveFrom":20250101,"ActiveEnd":20250201},
                                        {"Title":"Never","ItemID":3}]})");
    Put("daily.json", List({Picture(305, GameData::ITEM_KIND_FREE_MEDIUM, "d5", "", 2026, 3, 5)}));
    Open();
    ASSERT_TRUE(RunUntil([] { return ErrorShown(); }));
    EXPECT_EQ(ErrorMessage(), GlobalConstant::ERROR_LOAD_GAME_DATA);
}

TEST_F(MainMenuTest, CategoryFromAFreshCacheOrOverTheNetwork) {
    // Two pictures with ids that the server's list does not have, so what is on screen tells
    // whether it came from the cache or the network.
    const std::string cached =
        List({Picture(900, GameData::ITEM_KIND_FREE_MEDIUM, "c0"), Picture(901, GameData::ITEM_KIND_FREE_LARGE, "c1")});
    struct Case {
        const char* caption;
        double minutesAgo;  // < 0: no cache file at all
        std::string file;
        bool downloads;
    };
    // The list's period is one hour, and the first two cases lie a minute to either side of it.
    const Case cases[] = {
        {"stamped 59 minutes ago: read", 59, cached, false},
        {"stamped 61 minutes ago: downloaded", 61, cached, true},
        {"no stamp: downloaded", -1, cached, true},
        {"a damaged cache file: downloaded", 10, "not gzip at all", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Restart();
        // Each case starts with an empty data folder. The settings are read again after that, and
        // the tutorial mark is put back, since a launch without it would not get as far as the
        // lists.
        fs::remove_all(FileSystem::DataFolder());
        fs::create_directories(FileSystem::DataFolder());
        SettingsStore::Reload();
        SettingsStore::SetInt(GlobalConstant::TUT_COMPLETED_KEY, 1);
        if (c.minutesAgo >= 0) {
            if (c.file == cached)
                WriteCache(SEA, c.file, c.minutesAgo);
            else {
                // A good cache is written and stamped first and its bytes are spoiled afterwards.
                // The stamp is then fresh, and the damage alone has to cause the download.
                WriteCache(SEA, cached, c.minutesAgo);
                std::ofstream(CacheFile(SEA), std::ios::binary) << c.file;
            }
        } else {
            // The file is written without going through the store, so it has content but no stamp,
            // and its age is unknown.
            Util::WriteCompressFile(CacheFile(SEA), cached);
        }
        OpenLoaded();
        EXPECT_EQ(server->Requests(Path("lists/sea.json")), c.downloads ? 1 : 0);
        // The cached list has 2 pictures and the server's has 30.
        EXPECT_EQ(GlobalData::ListGameData.size(), c.downloads ? 30u : 2u);
        if (!c.downloads) {
            EXPECT_EQ(ListIds(), (std::vector<int>{900, 901}));
            EXPECT_EQ(GlobalData::ListGameData[0].thumbUrl, server->Base() + FOLDER + "/thumbs/c0.png")
                << "a cached list's addresses are read against its own address";
            continue;
        }
        // Rewritten whole with what came (titles as they were sent), and stamped now.
        EXPECT_EQ(Util::ReadCompressFile(CacheFile(SEA)), seaFeed);
        EXPECT_EQ(GlobalData::ListGameData[1].title, "Café au lait");
        EXPECT_EQ(GlobalData::GetCacheTime(CategoryWith(SEA)), Clock::UtcSeconds()) << "stamped now";
        // A write goes through a temporary file, and none of these may be left once the cache is
        // in place.
        for (const auto& entry : fs::directory_iterator(FileSystem::DataFolder()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

// A cache is its list's: another catalogue, or another category with the same id, is not shown
// the list cached for the first.
TEST_F(MainMenuTest, CachesAreKeptApartByTheListsAddress) {
    // Five pictures, so the second catalogue's list differs in length as well as in ids from both
    // lists of the first.
    std::vector<std::string> other;
    for (int i = 0; i < 5; ++i)
        other.push_back(Picture(400 + i, GameData::ITEM_KIND_FREE_MEDIUM, "o" + std::to_string(i)));
    std::vector<int> seaIds, skyIds, otherIds;
    for (int i = 0; i < 30; ++i) seaIds.push_back(100 + i);
    for (int i = 0; i < 40; ++i) skyIds.push_back(200 + i);
    for (int i = 0; i < 5; ++i) otherIds.push_back(400 + i);

    std::string error;
    {
        SCOPED_TRACE("another catalogue with the same ids and addresses");
        OpenLoaded();
        ASSERT_EQ(ListIds(), seaIds);
        ASSERT_TRUE(FileSystem::Exists(CacheFile(SEA)));
        // Everything but the sea list is the same in both catalogues, category ids and relative
        // addresses included. The folder in the absolute address is the one thing that can keep
        // their caches apart.
        fs::copy(site.path / FOLDER, site.path / "Other", fs::copy_options::recursive);
        std::ofstream(site.path / "Other" / "lists" / "sea.json", std::ios::binary) << List(other);
        Restart();
        ASSERT_TRUE(CatalogueBase::Set(server->Base() + "Other/", error)) << error;
        OpenLoaded();
        EXPECT_EQ(ListIds(), otherIds);
        EXPECT_EQ(server->Requests("/Other/lists/sea.json"), 1);
    }
    SCOPED_TRACE("two categories with one id");
    Restart();
    ASSERT_TRUE(CatalogueBase::Set(server->Base() + FOLDER + "/", error)) << error;
    // Both categories now have id 11 and differ only in the address of their lists.
    Put("categories.json", R"({"dataList":[
        {"title":"Sea","categoryID":11,"requestUrl":"lists/sea.json"},
        {"title":"Sky","categoryID":11,"requestUrl":"lists/sky.json"}]})");
    OpenLoaded();
    // Restart has left the files alone, so the cache from the first launch is still there and,
    // with the clock standing still, still fresh.
    EXPECT_EQ(ListIds(), seaIds) << "fresh from its cache";
    EXPECT_EQ(server->Requests(Path("lists/sea.json")), 0);
    Tap(CategoryButton(1));
    ASSERT_TRUE(RunUntil([this] { return !ListIds().empty() && Http::Pending() == 0; }));
    EXPECT_EQ(ListIds(), skyIds);
    EXPECT_EQ(server->Requests(Path("lists/sky.json")), 1);
    Run(0.5);
    Tap(CategoryButton(0));
    ASSERT_TRUE(RunUntil([this] { return !ListIds().empty() && Http::Pending() == 0; }));
    // Back on the first category, whose cache must not have been overwritten by the sky list in
    // between.
    EXPECT_EQ(ListIds(), seaIds);
    EXPECT_EQ(server->Requests(Path("lists/sea.json")), 0) << "each list keeps its own cache";
}

// A stamp whose age is not known (ahead of the clock, or written by an earlier version in local
// time) does not make a cache fresh: the list is downloaded and stamped again.
TEST_F(MainMenuTest, ACacheOfUnknownAgeIsDownloadedAgain) {
    const std::string cached =
        List({Picture(900, GameData::ITEM_KIND_FREE_MEDIUM, "c0"), Picture(901, GameData::ITEM_KIND_FREE_LARGE, "c1")});
    struct Case {
        const char* caption;
        double minutesAgo;  // NAN: the files of an earlier version
    };
    // A negative number of minutes puts the stamp ahead of the clock: -60 gives 11:00 for a launch
    // at 10:00. Taken as a plain difference such a stamp would look younger than an hour, so it
    // has to be ruled out on its own.
    const Case cases[] = {
        {"stamped an hour ahead: the clock was set back since", -60},
        {"stamped a day ahead: a demo's later day", -24 * 60},
        {"an earlier version's: named by the id, stamped in local time 10 minutes ago", NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Restart();
        fs::remove_all(FileSystem::DataFolder());
        fs::create_directories(FileSystem::DataFolder());
        SettingsStore::Reload();
        SettingsStore::SetInt(GlobalConstant::TUT_COMPLETED_KEY, 1);
        // NAN does not compare equal even to itself, so it can be recognised only with isnan.
        if (std::isnan(c.minutesAgo)) {
            Util::WriteCompressFile(FileSystem::DataPath("data_11"), cached);
            // The old stamp reads 09:50, ten minutes before TODAY, so it would pass as fresh if
            // its local time were trusted. The old file is named after the category id, not the
            // list's address.
            FileSystem::WriteAllText(FileSystem::DataPath(GlobalData::DATA_CACHE),
                                     R"({"dataCaches":[{"fileName":"data_11","dateTime":"2026/03/06 09:50:00"}]})");
        } else {
            WriteCache(SEA, cached, c.minutesAgo);
        }
        OpenLoaded();
        // The log was cleared by Restart, so this is exactly one download in this launch.
        EXPECT_EQ(server->Requests(Path("lists/sea.json")), 1);
        EXPECT_EQ(GlobalData::ListGameData.size(), 30u);
        EXPECT_EQ(Util::ReadCompressFile(CacheFile(SEA)), seaFeed);
        EXPECT_TRUE(GlobalData::IsCacheFresh(CategoryWith(SEA), menu->periodReloadData)) << "stamped now";
    }
}

// A category's list that gives nothing to show is told as a failed download is, with the same
// toast; the list stays empty and is asked again when the library tab is tapped.
TEST_F(MainMenuTest, AListThatDoesNotReadIsAFailedDownload) {
    const std::string good = Picture(100, GameData::ITEM_KIND_FREE_MEDIUM, "sea-0");
    const std::string good2 = Picture(101, GameData::ITEM_KIND_FREE_MEDIUM, "sea-1");
    struct Case {
        const char* caption;
        std::string list;  // "" for a 500 from the server
        std::vector<int> shown;
    };
    // The cases go from no answer at all to an answer that parses but holds nothing to show. The
    // id 3000000000 does not fit a signed 32-bit number, and \xE9 is not valid UTF-8 on its own.
    // In the last case the blank records are dropped and the two good ones stay.
    const Case cases[] = {
        {"a failed download", "", {}},
        {"an HTML page", "<!DOCTYPE html><html><body>Sign in to continue</body></html>", {}},
        {"bad UTF-8", "{\"dataList\":[{\"itemID\":1,\"title\":\"caf\xE9\",\"thumbUrl\":\"t.png\"}]}", {}},
        {"an id out of range", R"({"dataList":[{"itemID":3000000000,"thumbUrl":"t.png"}]})", {}},
        {"no pictures", R"({"dataList":[]})", {}},
        {"every field null",
         R"({"dataList":[{"itemID":null,"imageUrl":null,"thumbUrl":null,"mapUrl":null,"itemKind":null,"title":null,)"
         R"("childUrl":null},{}]})",
         {}},
        {"blank records among pictures", List({good, "{}", R"({"itemID":7,"thumbUrl":null})", good2}), {100, 101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Restart();
        // A cache left by the case before would answer in place of the server, so both the file
        // and its stamp go.
        fs::remove(CacheFile(SEA));
        fs::remove(FileSystem::DataPath(GlobalData::DATA_CACHE));
        if (c.list.empty())
            server->SetFault(Path("lists/sea.json"), CatalogueServer::Fault::Status500);
        else
            Put("lists/sea.json", c.list);
        // Plain Open is used, because Loaded asks for a list that is not empty and would wait in
        // vain in most of these cases.
        Open();
        // The cover over the menu has to lift even though the list failed, or the player could not
        // tap the tab to ask again.
        ASSERT_TRUE(RunUntil([this] {
            return server->Requests(Path("lists/sea.json")) == 1 && Http::Pending() == 0 &&
                   PanelBlockTouchController::instance->gameObject->opacity == 0;
        }));
        Run(0.5);
        EXPECT_EQ(ListIds(), c.shown);
        EXPECT_EQ(Toasts(), c.shown.empty() ? std::vector<std::string>{GlobalConstant::ERROR_NETWORK}
                                            : std::vector<std::string>{});
        EXPECT_FALSE(ErrorShown());
        EXPECT_EQ(FileSystem::Exists(CacheFile(SEA)), !c.shown.empty()) << "only a list with pictures is cached";
        // The case with good pictures among the blank ones is done here; there is nothing to ask
        // for again.
        if (!c.shown.empty()) continue;

        // The list is back: a tap on the library tab asks again.
        server->ClearFaults();
        Put("lists/sea.json", seaFeed);
        Tap(Tab(MainMenuController::TAB_LIBRARY));
        ASSERT_TRUE(RunUntil([this] { return ListIds().size() == 30 && Http::Pending() == 0; }));
        // One failed request at the launch and one from the tap.
        EXPECT_EQ(server->Requests(Path("lists/sea.json")), 2);
    }
}

// Categories without a title get no button; with none left, the feed has failed.
TEST_F(MainMenuTest, CategoriesWithoutATitleAreLeftOut) {
    struct Case {
        const char* caption;
        std::string feed;
        std::vector<std::string> buttons;  // none: the feed's error dialog
    };
    // In the first case the title is null, missing or blank in four of the six records. A title of
    // spaces counts as none, so two buttons remain.
    const Case cases[] = {
        {"some without a title",
         R"({"dataList":[{"title":null,"categoryID":null,"requestUrl":null,"achievement":null,"bonus":null},
             {"categoryID":5,"requestUrl":"lists/sky.json"},{"title":"  ","categoryID":6,"requestUrl":"lists/sky.json"},
             {"title":"Sea","categoryID":11,"requestUrl":"lists/sea.json"},{},
             {"title":"Sky","categoryID":12,"requestUrl":"lists/sky.json"}]})",
         {"Sea", "Sky"}},
        {"none with a title", R"({"dataList":[{"title":null,"categoryID":null,"requestUrl":null},{}]})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Restart();
        Put("categories.json", c.feed);
        Open();
        if (c.buttons.empty()) {
            ASSERT_TRUE(RunUntil([] { return ErrorShown(); })) << "no error dialog";
            EXPECT_EQ(ErrorMessage(), GlobalConstant::ERROR_LOAD_GAME_DATA);
            EXPECT_EQ(CategoryButtons(), 0u);
            // The good feed has to be back on disk before the tap, as Retry asks for it at once.
            WriteCatalogue();
            Tap(UiLayout::Find(ErrorDialog(), "Action"));
            ASSERT_TRUE(RunUntil([this] { return Loaded(); })) << "Retry did not load the menu";
            EXPECT_EQ(CategoryButtons(), 3u);
            continue;
        }
        ASSERT_TRUE(RunUntil([this] { return Loaded(); }));
        std::vector<std::string> labels;
        for (SceneObject* b : menu->topCategoryListContent->children())
            labels.push_back(UiLayout::Find<Text>(b, "Label")->text);
        EXPECT_EQ(labels, c.buttons);
        // The untitled records are gone from the store's list as well, so a button's index and a
        // category's index still agree.
        EXPECT_EQ(GlobalData::ListCategory.size(), c.buttons.size());
        EXPECT_EQ(ListIds().size(), 30u) << "the first category shown is the first with a title";
    }
}

// The retries of a missing ad feed end with the menu's screen; back from a game they start again.
TEST_F(MainMenuTest, AnAdFeedStillMissingIsAskedAgainAfterAGame) {
    // The fault stays on until it is cleared, so the menu's own retries fail too and the feed is
    // still missing when the game opens.
    server->SetFault(Path("ad_display.json"), CatalogueServer::Fault::Status500);
    OpenLoaded();
    EXPECT_FALSE(GlobalData::adDisplayConfig);
    // The coroutine is started directly, without a tap on a cell, so the picked picture has to be
    // set by hand.
    GlobalGameState::pickedItem = GlobalData::ListGameData.at(0);
    menu->StartCoroutine(menu->AsyncPlayGame(0));
    ASSERT_TRUE(RunUntil([this] { return gameLoads == 1; }));
    server->ClearFaults();
    // Counted while the game screen is up. A retry loop that outlived the menu would add requests
    // from here on and break the count below.
    const int asked = server->Requests(Path("ad_display.json"));

    Engine::Instance().LoadScreen(MainMenuScreen::INDEX);
    Engine::Instance().Step(DT);
    menu = MainMenuController::instance;
    // The pause between retries is left at its own length here, hence the longer wait.
    ASSERT_TRUE(RunUntil([] { return GlobalData::adDisplayConfig.has_value(); }, 30));
    // The one added request is the one from the new menu.
    EXPECT_EQ(server->Requests(Path("ad_display.json")), asked + 1);
    EXPECT_FALSE(ErrorShown());
}

TEST_F(MainMenuTest, ALoadThatEndsAfterThePlayerMovedOnLeavesTheListAlone) {
    struct Case {
        const char* caption;
        void (*moveOn)(MainMenuTest&);
        std::vector<int> (*shown)(MainMenuTest&);
    };
    // Each case is a pair of functions, one that moves the player on and one that gives the ids
    // that must stay on screen afterwards.
    const Case cases[] = {
        {"another category", [](MainMenuTest& t) { t.Tap(t.CategoryButton(1)); },
         [](MainMenuTest&) {
             std::vector<int> ids;
             for (int i = 0; i < 40; ++i) ids.push_back(200 + i);
             return ids;
         }},
        {"the daily tab", [](MainMenuTest& t) { t.Tap(t.Tab(MainMenuController::TAB_DAILY)); },
         [](MainMenuTest&) {
             return std::vector<int>{300, 306, 305};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Restart();
        fs::remove(CacheFile(SEA));
        fs::remove(FileSystem::DataPath(GlobalData::DATA_CACHE));
        // The stall is shorter than the time-out of 10 seconds set below, so the list arrives late
        // but whole. With the short time-out of Open it would count as a failed download.
        server->stallMs = 1500;
        server->SetFault(Path("lists/sea.json"), CatalogueServer::Fault::Stall);
        Open();
        menu->requestTimeout = 10;
        // The player moves on only once the request is known to be under way.
        ASSERT_TRUE(RunUntil([this] { return server->Requests(Path("lists/sea.json")) == 1; }));
        Run(0.3);
        c.moveOn(*this);
        ASSERT_TRUE(RunUntil([this] { return Http::Pending() == 0 && !ListIds().empty(); }));
        // The stalled list has come by now.
        ASSERT_TRUE(RunUntil([this] { return FileSystem::Exists(CacheFile(SEA)); })) << "its cache is still written";
        Run(0.5);
        EXPECT_EQ(ListIds(), c.shown(*this));
        // Checked only for the move to another category: the daily tab shows dailyDataList, which
        // is a list of its own.
        if (std::string(c.caption) == "another category") {
            EXPECT_EQ(Ids(GlobalData::ListGameData), c.shown(*this));
        }
        server->ClearFaults();
    }
}

TEST_F(MainMenuTest, TheBonusCategoryShowsTheBonusPicturesUnlockedInPlace) {
    GameDataList bonus;
    for (int kind : {GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM, GameData::ITEM_KIND_VIDEO_REWARD_LARGE,
                     GameData::ITEM_KIND_PURCHASE, GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM}) {
        GameData g;
        // The last two digits of the kind make the ids: 1005 gives 505 and 1010 gives 510, so the
        // four differ.
        g.itemID = 500 + kind % 100;
        g.itemKind = kind;
        bonus.dataList.push_back(g);
    }
    // The bonus file is written before the launch, since the store reads it when the menu starts.
    fs::create_directories(FileSystem::DataFolder());
    std::ofstream(FileSystem::DataPath(GlobalData::BONUS_FILE), std::ios::binary) << ToJson(bonus);
    OpenLoaded();
    const size_t sound = audio->played.size();
    Tap(CategoryButton(2));
    ASSERT_TRUE(RunUntil([this] { return ListIds().size() == 4; }));
    // The two video kinds and the purchase become plain free pictures, while the new video reward
    // keeps its kind 1010 in the bonus list.
    const std::vector<int> kinds = {1001, 1002, 1001, 1010};
    std::vector<int> shown, stored;
    for (const GameData& g : GlobalData::ListGameData) shown.push_back(g.itemKind);
    for (const GameData& g : GlobalData::localBonusDataList->dataList) stored.push_back(g.itemKind);
    EXPECT_EQ(shown, kinds);
    EXPECT_EQ(stored, kinds) << "the store's own records are unlocked";
    EXPECT_GT(audio->played.size(), sound) << "the tap clicks";
    EXPECT_EQ(Feeds().back(), Path("lists/sea.json")) << "the bonus list needs no request";

    // A second tap on the chosen category does nothing, not even the click.
    const size_t clicks = audio->played.size();
    // The number of sounds played shows that the second tap was ignored; the list alone would look
    // the same either way.
    Tap(CategoryButton(2));
    Run(0.2);
    EXPECT_EQ(audio->played.size(), clicks);
    EXPECT_EQ(ListIds().size(), 4u);

    // A picture claimed through a link while the category is on screen joins it at once, first.
    GameData claimed;
    claimed.itemID = 777;
    claimed.itemKind = GameData::ITEM_KIND_FREE_MEDIUM;
    // The picture goes into the store's list and is saved, and nothing is tapped after that. The
    // menu has to notice the change by itself while the category is open.
    GlobalData::localBonusDataList->dataList.insert(GlobalData::localBonusDataList->dataList.begin(), claimed);
    GlobalData::SaveLocalBonus();
    ASSERT_TRUE(RunUntil([this] { return ListIds().size() == 5; }));
    EXPECT_EQ(ListIds().front(), 777);
    EXPECT_EQ(Feeds().back(), Path("lists/sea.json")) << "still no request";
}

TEST_F(MainMenuTest, TheReturnFromAGameRestoresTabCategoryAndScroll) {
    struct Case {
        const char* caption;
        int tab;
        int category;
        int slot;
    };
    // The settings case picks no cell of its own, which is what -1 stands for; slot 5 of the
    // library is used to get to the game. Slot 33 is far enough down that the list has to scroll
    // to it.
    const Case cases[] = {{"library, second category, far down", MainMenuController::TAB_LIBRARY, 1, 33},
                          {"daily tab", MainMenuController::TAB_DAILY, 0, 2},
                          {"settings tab", MainMenuController::TAB_SETTINGS, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Restart();
        OpenLoaded();
        if (c.category != 0) {
            Tap(CategoryButton(c.category));
            ASSERT_TRUE(RunUntil([this] { return ListIds().size() == 40 && Http::Pending() == 0; }));
        }
        if (c.tab == MainMenuController::TAB_DAILY) {
            Tap(Tab(c.tab));
            ASSERT_TRUE(RunUntil([this] { return ListIds().size() == 3; }));
        }
        const auto& shown = menu->verticalListView->listGameData;
        const int slot = c.slot >= 0 ? c.slot : 5;
        // A copy, because the list it comes from goes away with the menu's screen.
        const GameData picked = shown.at(slot);
        // The player picks a picture (from far down the list) and solves it.
        GlobalGameState::selectedGameItemIndex = slot;
        GlobalGameState::pickedItem = picked;
        menu->StartCoroutine(menu->AsyncPlayGame(0));
        ASSERT_TRUE(RunUntil([this] { return gameLoads == 1; }));
        // The picture was started from the library, so the tab to come back to is changed while
        // the game is open.
        if (c.tab == MainMenuController::TAB_SETTINGS) GlobalGameState::selectedMenuIndex = c.tab;
        // These lines do what a solved game leaves behind: the mark on the picked picture, its
        // record in the store and the flag that asks the menu for the reveal.
        GlobalGameState::pickedItem->isFinished = true;
        GlobalData::CacheNewGame(*GlobalGameState::pickedItem);
        GlobalGameState::newGameFinished = true;
        const size_t requests = Feeds().size();

        Engine::Instance().LoadScreen(MainMenuScreen::INDEX);
        Engine::Instance().Step(DT);
        menu = MainMenuController::instance;
        Run(1.5);
        // On the same day the lists of the earlier visit are still held, so the return must not
        // ask for a single feed.
        EXPECT_EQ(Feeds().size(), requests) << "everything comes from memory";
        EXPECT_TRUE(Selected(Tab(c.tab)));
        EXPECT_EQ(menu->selectedBottomItem, Tab(c.tab)->GetComponent<Button>());
        EXPECT_EQ(CategoryButtons(), 3u);
        EXPECT_TRUE(Selected(CategoryButton(c.category)));
        EXPECT_EQ(GlobalGameState::selectedCategoryIndex, c.category);
        const bool list = c.tab != MainMenuController::TAB_SETTINGS;
        // The list and the settings panel share the screen and exactly one of them is visible. The
        // top panel belongs to the library alone.
        EXPECT_EQ(menu->listGameDataScrollRect->alpha(), list ? 1.0f : 0.0f);
        EXPECT_EQ(menu->pnlSettings->alpha(), list ? 0.0f : 1.0f);
        EXPECT_EQ(menu->topPanel->opacity, c.tab == MainMenuController::TAB_LIBRARY ? 1.0f : 0.0f);
        // The settings tab shows no list, so there is no cell to come back to.
        if (!list) continue;
        EXPECT_EQ(ListIds().at(slot), picked.itemID);
        EXPECT_TRUE(menu->verticalListView->listGameData.at(slot).isFinished) << "shown as solved";
        SceneObject* cell = menu->verticalListView->GetPositionOfLastItem();
        ASSERT_TRUE(cell) << "the list is back at the picked slot";
        // Having a cell at the slot is not enough; the content must really have been scrolled far
        // down.
        if (slot > 20) {
            EXPECT_GT(menu->verticalListView->gameObject->localPosition.y, 3000.0f);
        }
        // The reveal: the particles play on the picked cell, its picture shows again.
        EXPECT_EQ(menu->uiParticlesParent->parent(), cell);
        EXPECT_EQ(PanelBlockTouchController::instance->gameObject->opacity, 0.0f);
    }
}

// A replay asked for once (the pack's continue panel) does not hold for the next picture started
// another way: that one opens as it is.
TEST_F(MainMenuTest, APictureStartedFromACardOrAPackIsNoReplay) {
    struct Route {
        const char* caption;
        std::function<void()> start;
    };
    const Route routes[] = {
        {"top-page card", [] { SnapPagerController::playGame(); }},
        {"pack picture", [] { PackController::playPicture(*GlobalGameState::pickedItem); }},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.caption);
        Restart();
        OpenLoaded();
        // Left over from an earlier replay, with no one having asked for this picture to be
        // replayed.
        GlobalGameState::requestReplay = true;
        GlobalGameState::pickedItem = menu->verticalListView->listGameData.at(0);
        const int before = gameLoads;
        r.start();
        // Read straight after the start, before any frame has run: the game's screen would take
        // the flag as it stands when it loads.
        EXPECT_FALSE(GlobalGameState::requestReplay);
        ASSERT_TRUE(RunUntil([&] { return gameLoads == before + 1; }));
    }
}

// Damaged progress found at the start is told on the menu; a damaged cache file costs only a
// download and is not.
TEST_F(MainMenuTest, DamagedProgressFoundAtTheStartIsTold) {
    struct Case {
        const char* caption;
        const char* file;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"finished list", GlobalData::GAME_FINISHED, {GlobalConstant::ERROR_PROGRESS_DAMAGED}},
        {"bonus pictures", GlobalData::BONUS_FILE, {GlobalConstant::ERROR_PROGRESS_DAMAGED}},
        {"cache stamps", GlobalData::DATA_CACHE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Restart();
        // Each case spoils one file and starts without the others, so a toast can be put down to
        // that file.
        fs::remove_all(FileSystem::DataFolder());
        FileSystem::WriteAllText(FileSystem::DataPath(c.file), "{\"dataList\": [1, 2");
        Open();
        // Toasts are looked at in each frame, because one may be gone by the time the menu has
        // loaded. The set of objects already seen keeps a toast that lasts many frames from being
        // noted more than once.
        std::set<SceneObject*> seen;
        std::vector<std::string> toasts;
        ASSERT_TRUE(RunUntil([&] {
            for (SceneObject* o : Scene::Current().Find("MainMenu")->children())
                if (o->name == "Toast" && seen.insert(o).second)
                    toasts.push_back(UiLayout::Find<Text>(o, "Title")->text);
            return Loaded();
        }));
        EXPECT_EQ(toasts, c.toasts);
        // The damaged file is kept under a second name in all three cases, even where the player
        // is told nothing.
        EXPECT_TRUE(FileSystem::Exists(FileSystem::DataPath(std::string(c.file) + ".corrupt")));
    }
}

TEST_F(MainMenuTest, ANewCalendarDayReloadsTheCatalogue) {
    OpenLoaded();
    // The player leaves from the daily tab, so the return has something to change: the new day
    // opens on the library.
    Tap(Tab(MainMenuController::TAB_DAILY));
    Run(0.5);
    GlobalGameState::selectedGameItemIndex = 1;
    GlobalGameState::pickedItem = GlobalData::dailyDataList->dataList.at(1);
    menu->StartCoroutine(menu->AsyncPlayGame(0));
    ASSERT_TRUE(RunUntil([this] { return gameLoads == 1; }));
    // The day changes while the game is open, and the menu notices it by comparing with the date
    // of its last start.
    Clock::Set(TODAY.AddDays(1));
    server->ClearLog();

    Engine::Instance().LoadScreen(MainMenuScreen::INDEX);
    Engine::Instance().Step(DT);
    menu = MainMenuController::instance;
    // All six feeds come again. The sea list is among them because its stamp is a day old by now,
    // well past its period.
    ASSERT_TRUE(RunUntil([this] { return Feeds().size() == 6 && Loaded(); }));
    Run(0.5);
    EXPECT_EQ(Feeds().front(), Path("ad_config.json"));
    EXPECT_EQ(GlobalGameState::dateOpenGame, "20260307");
    EXPECT_EQ(GlobalGameState::selectedMenuIndex, MainMenuController::TAB_LIBRARY);
    EXPECT_TRUE(Selected(Tab(MainMenuController::TAB_LIBRARY))) << "the tab shown is the tab marked";
    EXPECT_FALSE(Selected(Tab(MainMenuController::TAB_DAILY)));
    EXPECT_EQ(CategoryButtons(), 3u);
    // Yesterday this picture was held back as not out yet; the same feed now gives it both the
    // front page and a place in the daily list.
    EXPECT_EQ(GlobalData::pageItemDataList->pages.at(0).ItemID, 307) << "the new day's picture in front";
    EXPECT_EQ(Ids(GlobalData::dailyDataList->dataList), (std::vector<int>{300, 307, 306, 305}));
}

TEST_F(MainMenuTest, TheTopPanelSlidesWithTheList) {
    OpenLoaded();
    SceneObject* content = menu->verticalListView->gameObject;
    const float start = menu->topPanel->localPosition.y;
    content->localPosition.y = 10;
    // A scroll of 100 moves the panel by half of that. Twenty more would add 1000, and the panel
    // stops at its hide height above the starting place.
    menu->OnScroll(100);
    EXPECT_FLOAT_EQ(menu->topPanel->localPosition.y, start + 50);
    for (int i = 0; i < 20; ++i) menu->OnScroll(100);
    EXPECT_FLOAT_EQ(menu->topPanel->localPosition.y,
                    menu->topPanelStartPosition.y + MainMenuController::TOP_PANEL_HIDE_HEIGHT);
    // On the way back the panel may not stand away from the top of the list: the expected place is
    // the content's own 200.
    content->localPosition.y = 200;
    menu->OnScroll(-100);
    EXPECT_FLOAT_EQ(menu->topPanel->localPosition.y, 200);
}

TEST_F(MainMenuTest, APickedPackOpensItsScreenAndNoGame) {
    // Kind 1009 is a pack. Its childUrl is read against the address of the list, so from lists/ it
    // leads to packs/h.json beside it.
    Put("lists/sea.json", List({R"({"itemID":700,"itemKind":1009,"title":"Harbour","childUrl":"../packs/h.json"})"}));
    Put("packs/h.json", List({Picture(701, GameData::ITEM_KIND_FREE_MEDIUM, "h1")}));
    OpenLoaded();
    SceneObject* cell = menu->verticalListView->listItemPositions.at(0).go;
    ASSERT_TRUE(cell);
    Tap(cell);
    ASSERT_TRUE(RunUntil([this] { return server->Requests(Path("packs/h.json")) == 1; }));
    // Time enough for a game to have been opened by mistake before the counter is read.
    Run(1);
    EXPECT_EQ(gameLoads, 0);
    EXPECT_TRUE(menu->packController->pickedPack);
}

// A launch with pictures finished in an earlier run: the stored hide-finished switch holds for the
// first list the menu shows and for a category picked from the bar, with the settings tab never
// opened; with the switch off every picture is there.
TEST_F(MainMenuTest, TheStoredHideFinishedSwitchHoldsFromTheFirstList) {
    // The ids fall into both lists, at the start, in the middle and, with 239, at the very end of
    // the second. With the switch on, 27 of 30 and 38 of 40 pictures are left.
    const std::set<int> finished = {100, 103, 104, 201, 239};
    struct Case {
        const char* caption;
        int stored;
        bool hidden;
    } cases[] = {{"switch on", 1, true}, {"switch off", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Restart();
        // The finished pictures are written through the store and the store is then dropped from
        // memory, so the launch has to find them on disk as after an earlier run.
        GlobalData::InitGlobalData();
        for (int id : finished) {
            GameData g;
            g.itemID = id;
            g.isFinished = true;
            ASSERT_EQ(GlobalData::CacheNewGame(g), StoreFault::None);
        }
        GlobalData::ResetForTests();
        SettingsStore::SetInt(SettingsController::SETTING_HIDE_COLORED, c.stored);
        OpenLoaded();
        for (int category : {0, 1}) {
            if (category == 1) {
                Tap(CategoryButton(1));
                // The view's full list still has 40 entries with the switch on; hiding applies to
                // the second list, listVisibleGameData.
                ASSERT_TRUE(RunUntil([this] { return ListIds().size() == 40 && Http::Pending() == 0; }));
            }
            const auto& all = menu->verticalListView->listGameData;
            const std::vector<int> shown = Ids(menu->verticalListView->listVisibleGameData);
            std::vector<int> expected;
            // The expected ids are worked out from the full list, which also checks that hiding
            // keeps the order of what is left.
            for (const GameData& g : all)
                if (!c.hidden || !finished.count(g.itemID)) expected.push_back(g.itemID);
            EXPECT_EQ(shown, expected) << (category ? "the second category" : "the first list");
        }
        EXPECT_EQ(menu->selectedBottomItem, Tab(MainMenuController::TAB_LIBRARY)->GetComponent<Button>());
        EXPECT_EQ(menu->pnlSettings->alpha(), 0.0f) << "the settings were never shown";
    }
}

// The platform's back on the menu, as a phone's: out of the pack screen (its continue panel first),
// from the other tabs to the library, and on the library the question whether to quit; nothing
// while the menu loads or a picked picture is on its way.
TEST_F(MainMenuTest, BackLeavesThePackAndTheTabsAndAsksBeforeQuitting) {
    // A solved picture inside the pack. A tap on it brings up the continue panel, where a picture
    // not yet solved would go straight to the game.
    GameData played;
    played.itemID = 702;
    played.itemKind = GameData::ITEM_KIND_FREE_MEDIUM;
    played.isFinished = true;
    Put("lists/sea.json", List({R"({"itemID":700,"itemKind":1009,"title":"Harbour","childUrl":"../packs/h.json"})",
                                Picture(100, GameData::ITEM_KIND_FREE_MEDIUM, "sea-0")}));
    Put("packs/h.json", List({Picture(701, GameData::ITEM_KIND_FREE_MEDIUM, "h1"), ToJson(played)}));
    const auto back = [] {
        // The request is only queued here and is handled in the step that follows.
        BackRequest::Queue();
        Engine::Instance().Step(DT);
    };
    const auto quitAsked = [] {
        SceneObject* q =
            DialogManager::instance ? UiLayout::Find(DialogManager::instance->gameObject, "QuitDialog") : nullptr;
        // The dialog object may exist without being open, so its animator's state decides.
        return q && q->GetComponent<Animator>()->GetInteger("DialogState") == 1;
    };
    const auto openPack = [this] {
        Tap(menu->verticalListView->listItemPositions.at(0).go);
        // Scrolling is enabled once the pack's list is in, and the cases below use the same flag
        // to tell whether the pack screen is open.
        ASSERT_TRUE(RunUntil([this] { return menu->packController->enableScroll; }));
        Run(0.5);
    };
    struct Case {
        const char* caption;
        std::function<void()> set;
        int tab;
        bool packOpen, continueShown, quit;
    };
    // The fields after the action say what must hold after one back. On the continue panel it
    // closes that panel alone, so the pack is still open. The picture on its way to the game has
    // to stay the last case, as the check after the loop waits for that game to load.
    const Case cases[] = {
        {"the library", [] {}, MainMenuController::TAB_LIBRARY, false, false, true},
        {"the daily tab", [this] { Tap(Tab(MainMenuController::TAB_DAILY)); }, MainMenuController::TAB_LIBRARY, false,
         false, false},
        {"the news tab", [this] { Tap(Tab(MainMenuController::TAB_NEWS)); }, MainMenuController::TAB_LIBRARY, false,
         false, false},
        {"the settings tab", [this] { Tap(Tab(MainMenuController::TAB_SETTINGS)); }, MainMenuController::TAB_LIBRARY,
         false, false, false},
        {"the pack screen", openPack, MainMenuController::TAB_LIBRARY, false, false, false},
        {"the continue panel",
         [&] {
             openPack();
             Tap(menu->packController->list->listItemPositions.at(1).go);
         },
         MainMenuController::TAB_LIBRARY, true, false, false},
        {"a picture on its way to the game", [this] { Tap(menu->verticalListView->listItemPositions.at(1).go); },
         MainMenuController::TAB_LIBRARY, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Restart();
        OpenLoaded();
        c.set();
        // The action gets time to take effect, but not so much that the picked picture of the last
        // case has already left the menu.
        Run(0.3);
        back();
        Run(0.1);
        EXPECT_EQ(GlobalGameState::selectedMenuIndex, c.tab);
        EXPECT_TRUE(Selected(Tab(c.tab))) << "the tab shown is the tab marked";
        EXPECT_EQ(menu->listGameDataScrollRect->alpha(), 1.0f) << "the list is shown";
        EXPECT_EQ(menu->pnlSettings->alpha(), 0.0f);
        EXPECT_EQ(menu->packController->enableScroll, c.packOpen);
        EXPECT_EQ(PanelContinueController::instance->selectedItem.has_value(), c.continueShown);
        EXPECT_EQ(quitAsked(), c.quit);
        // No single back may end the game, not even on the library, where it opens the question.
        EXPECT_FALSE(Engine::Instance().QuitRequested());
        ASSERT_TRUE(MainMenuController::instance) << "still on the menu";
    }
    // The ignored back must not have stopped the start of the picture from the last case.
    EXPECT_TRUE(RunUntil([this] { return gameLoads == 1; })) << "the picked picture goes on to the game";
    Restart();
    OpenLoaded();

    // The question: back again takes it away, Quit ends the game.
    back();
    // Half a second between the steps lets the dialog finish opening or closing before the next
    // back arrives.
    Run(0.5);
    EXPECT_TRUE(quitAsked());
    back();
    Run(0.5);
    EXPECT_FALSE(quitAsked());
    back();
    Run(0.5);
    ASSERT_TRUE(quitAsked());
    Tap(UiLayout::Find(DialogManager::instance->gameObject, "QuitDialog/Quit"));
    EXPECT_TRUE(Engine::Instance().QuitRequested());
}

TEST_F(MainMenuTest, BackDoesNothingWhileTheMenuLoads) {
    server->SetFault(Path("categories.json"), CatalogueServer::Fault::Stall);
    // Below the one-second time-out, so the feed is slow and not failed. The chain is still
    // waiting when back is pressed, and it completes afterwards.
    server->stallMs = 600;
    Open();
    Run(0.3);
    ASSERT_FALSE(Loaded());
    BackRequest::Queue();
    Run(0.1);
    // The dialog must not even have been made, which is stricter than finding it closed.
    EXPECT_FALSE(UiLayout::Find(DialogManager::instance->gameObject, "QuitDialog"));
    ASSERT_TRUE(RunUntil([this] { return Loaded(); }));
}

TEST_F(MainMenuTest, TheDailyTabLoadsItsListWhenItHasNone) {
    struct Case {
        const char* caption;
        CatalogueServer::Fault fault;
        std::vector<int> shown;
    };
    const Case cases[] = {{"the feed has come since", CatalogueServer::Fault::None, {300, 306, 305}},
                          {"the feed fails", CatalogueServer::Fault::Status500, {}},
                          {"the feed is cut short", CatalogueServer::Fault::Truncated, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Restart();
        // The feed is valid but empty at the start, so the launch succeeds and the daily tab has
        // nothing to show.
        Put("daily.json", R"({"dataList":[]})");
        OpenLoaded();
        EXPECT_TRUE(GlobalData::dailyDataList && GlobalData::dailyDataList->dataList.empty());
        // The good feed is back on disk; whether the tab gets it is then up to the fault set
        // below. Fault::None lets it through.
        WriteCatalogue();
        server->SetFault(Path("daily.json"), c.fault);
        const int before = server->Requests(Path("daily.json"));
        Tap(Tab(MainMenuController::TAB_DAILY));
        ASSERT_TRUE(RunUntil([&] { return server->Requests(Path("daily.json")) > before && Http::Pending() == 0; }));
        Run(0.2);
        EXPECT_EQ(ListIds(), c.shown);
        // After a failed request the list is there and empty, so the tab can be drawn and can ask
        // again.
        ASSERT_TRUE(GlobalData::dailyDataList);
        EXPECT_EQ(Ids(GlobalData::dailyDataList->dataList), c.shown);
        EXPECT_FALSE(ErrorShown()) << "the tab shows an empty list, no dialog";
        EXPECT_EQ(menu->topPanel->opacity, 0.0f);
    }
}

TEST_F(MainMenuTest, PicturesOfALocalCatalogueMayBeLocalFiles) {
    struct Case {
        const char* caption;
        bool local;
    };
    for (const Case& c : {Case{"served over HTTP", false}, Case{"a folder on this device", true}}) {
        SCOPED_TRACE(c.caption);
        Restart();
        std::string error;
        ASSERT_TRUE(CatalogueBase::Set(c.local ? (site.path / FOLDER).string() : server->Base() + FOLDER + "/", error));
        // Set to the opposite of what the case needs, so the check at the end passes only if the
        // start of a picture sets it.
        GameController::allowFileUrls = !c.local;
        OpenLoaded();
        EXPECT_EQ(GlobalData::ListGameData.size(), 30u);
        // Relative addresses take the scheme of the catalogue's base, so a folder on the device
        // gives file addresses all the way down to the pictures.
        EXPECT_EQ(GlobalData::ListGameData[0].mapUrl.rfind(c.local ? "file://" : "http://", 0), 0u);
        GlobalGameState::pickedItem = GlobalData::ListGameData[0];
        menu->StartCoroutine(menu->AsyncPlayGame(0));
        ASSERT_TRUE(RunUntil([this] { return gameLoads == 1; }));
        EXPECT_EQ(GameController::allowFileUrls, c.local);
    }
    // The flag is static and outlives the test, so it is put back by hand.
    GameController::allowFileUrls = false;
}

TEST_F(MainMenuTest, TestDailyPicturesComeFromTheAssetShiftedByDayForward) {
    const fs::path asset =
        site.Write("test_daily.json", List({Picture(300, GameData::ITEM_KIND_MONTH, "", "March 2026", 2026, 3, -1, ""),
                                            Picture(308, GameData::ITEM_KIND_FREE_MEDIUM, "d8", "", 2026, 3, 8, ""),
                                            Picture(307, GameData::ITEM_KIND_FREE_MEDIUM, "d7", "", 2026, 3, 7, ""),
                                            Picture(306, GameData::ITEM_KIND_FREE_MEDIUM, "d6", "", 2026, 3, 6, "")}));
    Open();
    // The fields are set after Open, before the chain has come to the daily list.
    menu->TestDailyArt = true;
    menu->DayForward = 1;
    // The controller looks for this file under the assets folder, so the path in the test's own
    // folder is given relative to it.
    menu->dailyArtData = fs::relative(asset, FileSystem::AssetsFolder()).string();
    ASSERT_TRUE(RunUntil([this] { return Loaded(); }));
    // The limit is one day ahead of TODAY, 7 March, so picture 308 is cut and 307 is already
    // shown.
    EXPECT_EQ(Ids(GlobalData::dailyDataList->dataList), (std::vector<int>{300, 307, 306}));
    // The day's page is today's: the first test picture is tomorrow's.
    EXPECT_EQ(GlobalData::pageItemDataList->pages.size(), 1u);
}

TEST_F(MainMenuTest, PanelsMakeRoomForTheSafeArea) {
    // 60 pixels of notch at the top, 40 of gesture bar at the bottom, on a 540-pixel-wide screen.
    Screen::safeX = 0;
    Screen::safeY = 40;
    Screen::safeWidth = 540;
    Screen::safeHeight = 860;
    OpenLoaded();
    // The layout is 1080 units wide and the screen 540 pixels, so each pixel is two units. The 60
    // pixels at the top become 120 and the 40 at the bottom become 80.
    EXPECT_FLOAT_EQ(RectTransform::Of(menu->topPanel)->sizeDelta.y, 830 + 120);
    EXPECT_FLOAT_EQ(RectTransform::Of(menu->pnlBottom)->sizeDelta.y, 190 + 80);
    EXPECT_EQ(menu->TopOffset(), 950 + MainMenuController::DEFAULT_PADDING_TOP);
}

// Feeds larger than the game can use. A list past its limit keeps its first entries; a body past
// the size a feed may have is a failed download, with the outcome of any other: a category's
// list stays empty with the network toast (and nothing is cached), the category feed ends in the
// catalogue's error dialog.
TEST_F(MainMenuTest, OversizedFeedsAreCutOrRefused) {
    // The ids count up from 0, so the last picture kept tells whether the list was cut at its end.
    auto pictures = [](size_t n, const std::string& pad = "") {
        std::string feed = "{\"dataList\":[";
        for (size_t i = 0; i < n; ++i)
            feed += (i ? ",{\"itemID\":" : "{\"itemID\":") + std::to_string(i) + ",\"itemKind\":1001,\"title\":\"P\"" +
                    pad + "}";
        return feed + "]}";
    };
    std::string categories = "{\"dataList\":[";
    // Forty more than the limit, each with an id of its own and the same list, so the first
    // category still loads its 30 pictures.
    for (size_t i = 0; i < FeedLimits::MAX_CATEGORIES + 40; ++i)
        categories += (i ? "," : "") + std::string("{\"title\":\"C\",\"categoryID\":") + std::to_string(11 + i) +
                      ",\"requestUrl\":\"lists/sea.json\"}";
    categories += "]}";
    // 30 pictures with an ignored key that takes the body past the limit.
    const std::string padding = ",\"pad\":\"" + std::string(HttpRequest::MAX_FEED_BYTES / 30 + 1, 'p') + "\"";
    // The padding stands before the data, so a reader that merely stopped at the limit would find
    // no categories.
    const std::string hugeCategories =
        R"({"pad":")" + std::string(HttpRequest::MAX_FEED_BYTES, 'p') +
        R"(","dataList":[{"title":"Sea","categoryID":11,"requestUrl":"lists/sea.json"}]})";
    auto toasts = [] {
        std::vector<std::string> texts;
        if (!DialogManager::instance) return texts;
        for (SceneObject* o : DialogManager::instance->gameObject->parent()->children())
            if (o->name == "Toast")
                if (auto* t = UiLayout::Find<Text>(o, "Title")) texts.push_back(t->text);
        return texts;
    };
    struct Case {
        const char* caption;
        const char* file;
        std::string text;
        // The two numbers are independent: a refused list leaves the three buttons standing, while
        // a refused category feed leaves neither.
        size_t pictures, buttons;  // what the menu shows then
        const char* error;         // the dialog, if any
    };
    const Case cases[] = {
        {"a list of more pictures than a list holds", "lists/sea.json", pictures(FeedLimits::MAX_PICTURES + 20),
         FeedLimits::MAX_PICTURES, 3, nullptr},
        {"more categories than the bar holds", "categories.json", categories, 30, FeedLimits::MAX_CATEGORIES, nullptr},
        {"a list larger than a feed may be", "lists/sea.json", pictures(30, padding), 0, 3, nullptr},
        {"a category feed larger than a feed may be", "categories.json", hugeCategories, 0, 0,
         GlobalConstant::ERROR_LOAD_GAME_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Restart();
        fs::remove_all(FileSystem::DataFolder());
        fs::create_directories(FileSystem::DataFolder());
        SettingsStore::Reload();
        SettingsStore::SetInt(GlobalConstant::TUT_COMPLETED_KEY, 1);
        // The case before may have left a huge feed on disk, so the good files are written first
        // and the one under test replaces its own after that.
        WriteCatalogue();
        Put(c.file, c.text);
        Open();
        // The launch ends in one of two ways, with the dialog or with the first list answered.
        // Loaded does not fit, as a refused list stays empty.
        ASSERT_TRUE(RunUntil(
            [&] { return ErrorShown() || (server->Requests(Path("lists/sea.json")) > 0 && Http::Pending() == 0); }));
        Run(0.5);
        EXPECT_EQ(ErrorShown() ? ErrorMessage() : "", c.error ? c.error : "");
        EXPECT_EQ(GlobalData::ListGameData.size(), c.pictures);
        EXPECT_EQ(menu->verticalListView->listGameData.size(), c.pictures);
        if (c.pictures == FeedLimits::MAX_PICTURES && !GlobalData::ListGameData.empty()) {
            // With ids from 0 the last one kept is one less than the limit; a cut at the front
            // would leave a higher id here.
            EXPECT_EQ(GlobalData::ListGameData.back().itemID, static_cast<int>(c.pictures) - 1) << "the first ones";
        }
        EXPECT_EQ(CategoryButtons(), c.buttons);
        // This is the refused list: no dialog, just the network toast, and no file that a later
        // start could take for a good cache.
        if (!c.pictures && !c.error) {
            EXPECT_EQ(toasts(), std::vector<std::string>{GlobalConstant::ERROR_NETWORK});
            EXPECT_FALSE(FileSystem::Exists(CacheFile(SEA)));
        }
    }
}

}  // namespace
