// The menu's start-up chain on the demo catalogue behind the system's nginx with our configuration:
// a returning player asks with validators and gets 304s, a changed feed replaces its cache, a
// compressed feed past its limit is a failed download, and a server that ignores the conditions
// is read in full as before.
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "catalogue/catalogue_base.h"
#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "game/services/ad_manager.h"
#include "menu_probes.h"
#include "nginx_server.h"
#include "platform/core/clock.h"
#include "platform/net/http.h"
#include "platform/net/kept_copy.h"
#include "platform/ui/text.h"
#include "platform/util/util.h"
#include "screen_kit/dialogs.h"
#include "screens/menu/main_menu.h"
#include "screens/menu/picture_list.h"
#include "screens_fixture.h"

namespace {

namespace fs = std::filesystem;

// Within the demo catalogue's daily span and its cards' dates.
const DateTime TODAY{2026, 12, 24, 10, 0, 0};
const char* const FIRST_LIST = "/categories/animals.json";
// The feeds asked for at each start. The list of a category is kept apart from them, as it is
// asked for only once its cache is past its period.
const char* const FEEDS[] = {"/ad_config.json", "/ad_display.json", "/categories.json", "/daily.json",
                             "/top_pages.json"};

class MainMenuRevalidateTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The skip comes after the base set-up, because TearDown runs for a skipped test too and
        // undoes that set-up.
        if (NginxServer::Binary().empty()) GTEST_SKIP() << "nginx is not installed (./x setup installs it)";
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
        Clock::Set(TODAY);
        // The tests edit feeds and add files, so they work on a copy and leave the assets as they
        // are.
        fs::copy(fs::path(SHARDLUME_ASSETS) / "catalogue", site.path / "catalogue", fs::copy_options::recursive);
        SettingsStore::SetInt(GlobalConstant::TUT_COMPLETED_KEY, 1);
    }
    void TearDown() override {
        // Requests still on their way are dropped before the engine, and then the server they talk
        // to, is taken down.
        Http::AbortAll();
        Engine::Instance().Reset();
        nginx.reset();
        CatalogueBase::Reset();
        Clock::UseSystemTime();
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
        ScreensTest::TearDown();
    }

    // The edit, if given, changes the text of the server's configuration before the start. The
    // catalogue's base comes from the running server, so it can be set only after that.
    void Serve(const std::function<void(std::string&)>& edit = {}) {
        nginx = std::make_unique<NginxServer>(site.path / "catalogue", edit);
        ASSERT_TRUE(nginx->Running()) << nginx->ErrorLog();
        std::string error;
        ASSERT_TRUE(CatalogueBase::Set(nginx->Base(), error)) << error;
    }
    void Put(const std::string& path, const std::string& bytes) const {
        // The leading slash has to go: joining a filesystem path with an absolute one would throw
        // the left side away and write outside the test's folder. Read does the same.
        std::ofstream(site.path / "catalogue" / path.substr(1), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& path) const {
        return FileSystem::ReadAllText((site.path / "catalogue" / path.substr(1)).string());
    }

    // A launch of the game as a new process would make it, up to a loaded menu with its thumbnails in.
    void Launch() {
        // Memory is cleared but the data and cache folders are not, so a second Launch finds the
        // copies and validators that the first one left. That is what makes it a returning player.
        Http::AbortAll();
        Engine::Instance().Reset();
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
        Engine::Instance().RegisterScreen(MainMenuScreen::INDEX, [] {
            std::string e;
            EXPECT_TRUE(MainMenuScreen::Build(e)) << e;
        });
        Engine::Instance().RegisterScreen(1, [] {});
        Engine::Instance().RegisterScreen(2, [] {});
        Scene::Current().CreateObject("Ads")->AddComponent<AdManager>();
        // Cleared right before the menu loads, so that Answers tells of this launch alone.
        nginx->ClearLog();
        Engine::Instance().LoadScreen(MainMenuScreen::INDEX);
        Engine::Instance().Step(DT);
        menu = MainMenuController::instance;
        ASSERT_TRUE(menu);
        menu->requestTimeout = 5;
        // Loaded, or stopped by a dialog or with an empty list and its toast.
        ASSERT_TRUE(RunUntil([this] { return Loaded() || ErrorShown() || !Toasts().empty(); }))
            << "the menu did not load";
        // Thumbnails are asked for after the list is shown, so the launch runs on for a moment and
        // then waits for their answers as well.
        Run(0.5);
        ASSERT_TRUE(RunUntil([] { return Http::Pending() == 0; }));
    }
    template <typename F>
    static bool RunUntil(F done, double seconds = 15) {
        return MenuProbes::RunUntil(done, seconds, DT);
    }
    bool Loaded() const {
        return menu && menu->verticalListView && !menu->verticalListView->listGameData.empty() && Http::Pending() == 0;
    }
    static bool ErrorShown() { return MenuProbes::ErrorShown(); }
    static std::vector<std::string> Toasts() { return MenuProbes::Toasts(); }
    // Each path asked for, with the status of its last answer.
    std::map<std::string, int> Answers() const {
        std::map<std::string, int> out;
        // A path asked for more than once keeps its last status, since the log is read in order
        // and later entries overwrite earlier ones.
        for (const auto& entry : nginx->Log()) out[entry.path] = entry.status;
        return out;
    }
    // Every file of the data and cache folders, by when and where it was written.
    static std::map<std::string, std::pair<long long, ino_t>> Files() {
        std::map<std::string, std::pair<long long, ino_t>> out;
        for (const std::string& folder : {FileSystem::DataFolder(), FileSystem::CacheFolder()}) {
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                struct stat s {};
                if (!entry.is_regular_file() || stat(entry.path().c_str(), &s) != 0) continue;
                // The time in nanoseconds shows a file written in place, and the inode shows one
                // replaced by a new file of the same name, even if both carry the same time.
                out[entry.path().string()] = {s.st_mtim.tv_sec * 1000000000LL + s.st_mtim.tv_nsec, s.st_ino};
            }
        }
        return out;
    }
    Category FirstCategory() const {
        Category c;
        // The cache file's name is derived from the category's list address, so this has to be the
        // same absolute address that the menu resolves from its feed.
        c.requestUrl = nginx->Base() + std::string(FIRST_LIST).substr(1);
        return c;
    }
    std::string CacheFile() const { return FileSystem::DataPath(FirstCategory().GetFileName()); }

    TempFolder site;
    std::unique_ptr<NginxServer> nginx;
    MainMenuController* menu = nullptr;
};

TEST_F(MainMenuRevalidateTest, ASecondStartWithNothingChangedGetsOnly304sAndRewritesNoFile) {
    Serve();
    Launch();
    auto first = Answers();
    for (const char* feed : FEEDS) EXPECT_EQ(first[feed], 200) << feed;
    EXPECT_EQ(first[FIRST_LIST], 200);
    // Kept to show that a start answered with 304s fills the menu with as many pictures as the
    // full download did.
    const size_t pictures = GlobalData::ListGameData.size();
    ASSERT_GT(pictures, 0u);
    const auto written = Files();

    {
        SCOPED_TRACE("within the list's period: the feeds are asked, the list is not");
        Launch();
        const auto again = Answers();
        ASSERT_FALSE(again.empty());
        // The loop runs over all logged paths, thumbnails included, so a picture sent again in
        // full fails the test too.
        for (const auto& [path, status] : again) EXPECT_EQ(status, 304) << path;
        for (const char* feed : FEEDS) EXPECT_EQ(again.count(feed), 1u) << feed;
        EXPECT_EQ(again.count(FIRST_LIST), 0u);
        EXPECT_EQ(GlobalData::ListGameData.size(), pictures);
        EXPECT_FALSE(ErrorShown());
        EXPECT_EQ(Files(), written) << "no file written";
    }
    SCOPED_TRACE("past the list's period: the list is asked too, and only its stamp moves");
    // The clock moves to 12:00 of the same day: far enough for the list's period to be over, but
    // not a new calendar day.
    Clock::Set(TODAY.AddSeconds(2 * 3600));
    Launch();
    const auto late = Answers();
    for (const auto& [path, status] : late) EXPECT_EQ(status, 304) << path;
    EXPECT_EQ(late.count(FIRST_LIST), 1u);
    EXPECT_EQ(GlobalData::ListGameData.size(), pictures) << "shown from the cache";
    EXPECT_EQ(GlobalData::GetCacheTime(FirstCategory()), Clock::UtcSeconds()) << "fresh again";
    auto now = Files();
    const std::string stamps = FileSystem::DataPath(GlobalData::DATA_CACHE);
    EXPECT_NE(now[stamps], written.at(stamps));
    // With the stamps file put back to its earlier state, one comparison of the whole map shows
    // that no other file was written, added or removed.
    now[stamps] = written.at(stamps);
    EXPECT_EQ(now, written) << "nothing but the stamps written";
}

TEST_F(MainMenuRevalidateTest, AChangedFeedIsDownloadedAndReplacesItsCache) {
    Serve();
    Launch();
    const HttpValidators before = KeptCopy::Validators(CacheFile(), FirstCategory().requestUrl);
    ASSERT_FALSE(before.empty());
    std::string list = Read(FIRST_LIST);
    const size_t title = list.find("\"title\":\"\"");
    ASSERT_NE(title, std::string::npos);
    // The ten characters replaced are exactly \"title\":\"\" of the first picture without a title.
    // The record stays valid JSON, and the new name can be looked for in the loaded list.
    list.replace(title, 10, "\"title\":\"Renamed\"");
    Put(FIRST_LIST, list);
    std::string categories = Read("/categories.json");
    categories.replace(categories.find("\"Animals\""), 9, "\"Wildlife\"");
    Put("/categories.json", categories);

    // Without this step the list would still be within its period and would not be asked for, so
    // its change would go unseen.
    Clock::Set(TODAY.AddSeconds(2 * 3600));
    Launch();
    auto answers = Answers();
    EXPECT_EQ(answers[FIRST_LIST], 200);
    EXPECT_EQ(answers["/categories.json"], 200);
    for (const char* feed : {"/ad_config.json", "/ad_display.json", "/daily.json", "/top_pages.json"})
        EXPECT_EQ(answers[feed], 304) << feed;
    EXPECT_EQ(GlobalData::ListCategory.at(0).title, "Wildlife");
    EXPECT_TRUE(std::any_of(GlobalData::ListGameData.begin(), GlobalData::ListGameData.end(),
                            [](const GameData& g) { return g.title == "Renamed"; }));
    // The cache must hold the body as the server sent it, not a list written out again from the
    // parsed records.
    EXPECT_EQ(Util::ReadCompressFile(CacheFile()), list);
    const HttpValidators after = KeptCopy::Validators(CacheFile(), FirstCategory().requestUrl);
    EXPECT_FALSE(after.empty());
    // The new copy has to carry the new answer's validators; with the old ones the third start
    // below would get 200 instead of 304.
    EXPECT_NE(after.etag, before.etag);

    SCOPED_TRACE("and the new copies are what the next start asks with");
    Clock::Set(TODAY.AddSeconds(4 * 3600));
    Launch();
    for (const auto& [path, status] : Answers()) EXPECT_EQ(status, 304) << path;
    EXPECT_EQ(GlobalData::ListCategory.at(0).title, "Wildlife");
}

// A feed that comes compressed and inflates past the 4 MiB of a feed is refused as any feed over
// its limit: the start-up feed's dialog, the list's toast, and nothing cached.
TEST_F(MainMenuRevalidateTest, ACompressedFeedOverItsLimitIsAFailedDownload) {
    struct Case {
        const char* path;
        bool dialog;
    };
    const Case cases[] = {{"/categories.json", true}, {FIRST_LIST, false}};
    Serve();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Without kept copies the launch sends no conditions, so the server has to answer 200 with
        // the body and the limit is really met.
        fs::remove_all(FileSystem::DataFolder());
        fs::remove_all(FileSystem::CacheFolder());
        SettingsStore::Reload();
        SettingsStore::SetInt(GlobalConstant::TUT_COMPLETED_KEY, 1);
        // The server sends a ready NAME.gz in place of NAME.
        const std::string bomb = "{\"dataList\":[" + std::string(HttpRequest::MAX_FEED_BYTES, ' ') + "]}";
        // A long run of spaces packs into very little, so it is the inflated size that breaks the
        // limit: MAX_FEED_BYTES spaces and the 15 characters of JSON around them.
        const auto packed = Util::CompressGzip(bomb);
        std::ofstream(site.path / "catalogue" / (std::string(c.path).substr(1) + ".gz"), std::ios::binary)
            .write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
        Launch();
        EXPECT_EQ(ErrorShown(), c.dialog);
        if (!c.dialog) {
            EXPECT_EQ(Toasts(), std::vector<std::string>{GlobalConstant::ERROR_NETWORK});
            EXPECT_FALSE(FileSystem::Exists(CacheFile()));
        }
        EXPECT_EQ(Answers()[c.path], 200) << "sent whole, refused by the game";
        // The packed file would be sent in place of the plain one in the next case too, and that
        // case needs a good category feed to get as far as its list.
        fs::remove(site.path / "catalogue" / (std::string(c.path).substr(1) + ".gz"));
    }
}

// No ETag, and If-Modified-Since not looked at: every start reads every feed in full, as it did
// before there were conditions, and the list past its period is downloaded and written again.
TEST_F(MainMenuRevalidateTest, AServerThatIgnoresTheConditionsStillWorks) {
    Serve([](std::string& conf) {
        // The lengths 8 and 24 cover the directives up to their semicolons. If the configuration
        // no longer has one of them, find gives npos and replace throws, so the test cannot pass
        // on an unchanged server.
        conf.replace(conf.find("etag on;"), 8, "etag off;");
        conf.replace(conf.find("if_modified_since exact;"), 24, "if_modified_since off;");
    });
    Launch();
    const size_t pictures = GlobalData::ListGameData.size();
    const auto written = Files();
    Clock::Set(TODAY.AddSeconds(2 * 3600));
    Launch();
    const auto answers = Answers();
    for (const char* feed : FEEDS) EXPECT_EQ(answers.at(feed), 200) << feed;
    EXPECT_EQ(answers.at(FIRST_LIST), 200);
    EXPECT_FALSE(ErrorShown());
    EXPECT_EQ(GlobalData::ListGameData.size(), pictures);
    // The content is the same as before, so only the time or the inode can tell that the file was
    // written anew.
    EXPECT_NE(Files().at(CacheFile()), written.at(CacheFile())) << "the list written again";
    EXPECT_EQ(Util::ReadCompressFile(CacheFile()), Read(FIRST_LIST));
}

}  // namespace
