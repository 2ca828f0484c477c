// Bonus links through the real handler on the headless engine, against a bonus folder served by a
// real server on 127.0.0.1, with the store in a fresh data folder and the toasts of the real dialogs.
#include "game/services/bonus_link_handler.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "catalogue/catalogue_base.h"
#include "catalogue/global_data.h"
#include "catalogue_server.h"
#include "game/game_state.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/net/url.h"
#include "platform/os/deep_link.h"
#include "platform/ui/text.h"
#include "screen_kit/dialogs.h"
#include "screens_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* CLAIMED = GlobalConstant::ERROR_BONUS_HAS_CLAIMED;
constexpr const char* NETWORK = GlobalConstant::ERROR_NETWORK;
constexpr const char* SUCCESS = GlobalConstant::ERROR_CLAIMED_BONUS_SUCCESS;

std::string Record(int id, const std::string& thumb, const std::string& map) {
    GameData g;
    g.itemID = id;
    g.thumbUrl = thumb;
    g.mapUrl = map;
    return ToJson(g);
}

class BonusLinkHandlerTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        GlobalData::ResetForTests();
        DeepLinks::Reset();
        // Relative, absolute and file addresses: a list from a server may not point into the device.
        Put("bonus/spring.json", "{\"dataList\":[" + Record(71, "../thumbs/a.png", "../pictures/a.svg") + "," +
                                     Record(72, "https://cdn.example.org/b.png", "file:///etc/passwd") + "]}");
        Put("bonus/autumn.json", "{\"dataList\":[" + Record(91, "../thumbs/c.png", "../pictures/c.svg") + "]}");
        Put("bonus/empty.json", "{\"dataList\":[]}");
        // What a hostile name would reach if it got out of the bonus folder.
        Put("categories.json", "{\"dataList\":[" + Record(1, "x", "y") + "]}");
        Put("bonus/secret/list.json", "{\"dataList\":[" + Record(2, "x", "y") + "]}");
        server = std::make_unique<CatalogueServer>(site.path);
        std::string error;
        ASSERT_TRUE(CatalogueBase::Set(server->Base(), error)) << error;
        canvas = MakeCanvas();
        ASSERT_TRUE(DialogManager::Create(canvas, error)) << error;
        handler = Scene::Current().CreateObject("Links")->AddComponent<BonusLinkHandler>();
        handler->internetReachable = [] { return true; };
        Run(DT);
    }
    void TearDown() override {
        Http::AbortAll();
        Engine::Instance().Reset();
        server.reset();
        CatalogueBase::Reset();
        DeepLinks::Reset();
        GlobalData::ResetForTests();
        ScreensTest::TearDown();
    }

    // As a new install: no files, no store, no toasts, nothing asked.
    void FreshData() {
        Run(2.6);
        fs::remove_all(FileSystem::DataFolder());
        GlobalData::ResetForTests();
        server->ClearLog();
    }

    void Put(const std::string& path, const std::string& text) const {
        const fs::path file = site.path / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // The links arrive as the platform delivers them; frames run (in real time for the server)
    // until every download is over.
    void OpenAll(const std::vector<std::string>& links) {
        for (const std::string& link : links) DeepLinks::Open(link);
        Run(0.2);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Http::Pending() > 0 && std::chrono::steady_clock::now() < end) {
            Engine::Instance().Step(DT);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Run(0.1);
    }
    void Open(const std::string& link) { OpenAll({link}); }

    // The texts of the toasts on screen, oldest first.
    std::vector<std::string> Toasts() const {
        std::vector<std::string> texts;
        for (SceneObject* o : canvas->children())
            if (o->name == "Toast") texts.push_back(UiLayout::Find<Text>(o, "Title")->text);
        return texts;
    }
    void WaitToastsOut() { Run(2.6); }
    // Every toast from now until none is left: they come one after another.
    std::vector<std::string> ToastsInTurn() const {
        std::vector<std::string> texts;
        std::set<SceneObject*> seen;
        for (int frame = 0; frame < 1000; ++frame) {
            bool any = false;
            for (SceneObject* o : canvas->children()) {
                if (o->name != "Toast") continue;
                any = true;
                if (seen.insert(o).second) texts.push_back(UiLayout::Find<Text>(o, "Title")->text);
            }
            if (!any) break;
            Engine::Instance().Step(DT);
        }
        return texts;
    }

    static std::string ClaimFile() {
        const std::string path = FileSystem::DataPath(BonusLinkHandler::CACHE_BONUS);
        return FileSystem::Exists(path) ? FileSystem::ReadAllText(path) : "(none)";
    }
    static std::vector<int> BonusIds() {
        std::vector<int> ids;
        if (GlobalData::localBonusDataList)
            for (const GameData& g : GlobalData::localBonusDataList->dataList) ids.push_back(g.itemID);
        return ids;
    }
    std::vector<std::string> BonusRequests() {
        std::vector<std::string> asked;
        for (const std::string& p : server->Log())
            if (p.starts_with("/bonus/")) asked.push_back(p);
        return asked;
    }

    TempFolder site;
    std::unique_ptr<CatalogueServer> server;
    SceneObject* canvas = nullptr;
    BonusLinkHandler* handler = nullptr;
};

// Both forms claim the list once: its pictures first in the bonus list (the ones already there
// stay after them, read from the file before the menu loaded the store), the id in "cache_link_id",
// the success toast for 2 s; the same link again only says it was claimed, without a request.
TEST_F(BonusLinkHandlerTest, BothLinkFormsClaimTheirListOnceAndTheSecondTimeOnlySayItWasClaimed) {
    for (const char* link : {"shardlume://spring?id=7", "https://shardlume.app/gift?bonus=spring&id=7",
                             " shardlume://spring? id=7 ", "https://shardlume.app/gift?id=+7&bonus=spring"}) {
        SCOPED_TRACE(link);
        FreshData();
        if (std::string(link).starts_with(" ")) {
            // Only a link that begins with the scheme is one; white space is trimmed after the "?".
            Open(link);
            EXPECT_TRUE(BonusRequests().empty());
            continue;
        }
        fs::create_directories(FileSystem::DataFolder());
        std::ofstream(FileSystem::DataPath(GlobalData::BONUS_FILE), std::ios::binary)
            << "{\"dataList\":[" + Record(5, "", "") + "]}";
        Open(link);
        EXPECT_EQ(BonusRequests(), std::vector<std::string>{"/bonus/spring.json"});
        EXPECT_EQ(Toasts(), std::vector<std::string>{SUCCESS});
        EXPECT_EQ(ClaimFile(), "7");
        ASSERT_EQ(BonusIds(), (std::vector<int>{71, 72, 5}));
        const GameData& first = GlobalData::localBonusDataList->dataList[0];
        EXPECT_EQ(first.thumbUrl, server->Base() + "thumbs/a.png") << "made whole against the list's address";
        EXPECT_EQ(first.mapUrl, server->Base() + "pictures/a.svg");
        const GameData& second = GlobalData::localBonusDataList->dataList[1];
        EXPECT_EQ(second.thumbUrl, "https://cdn.example.org/b.png");
        EXPECT_EQ(second.mapUrl, "") << "a list from the network may not name a file of the device";
        EXPECT_EQ(GlobalData::localBonusDataList->dataList[2].thumbUrl, "") << "an empty address stays empty";
        Run(1.8);
        EXPECT_EQ(Toasts().size(), 1u) << "a toast of 2 s";
        WaitToastsOut();
        EXPECT_TRUE(Toasts().empty());

        // A new process: the pictures are in the file, the id is claimed.
        GlobalData::ResetForTests();
        GlobalData::InitGlobalData();
        EXPECT_EQ(BonusIds(), (std::vector<int>{71, 72, 5}));
        const std::string file = FileSystem::ReadAllText(FileSystem::DataPath(GlobalData::BONUS_FILE));
        EXPECT_TRUE(file.starts_with("\xEF\xBB\xBF")) << "bonus.json carries its byte-order mark";

        server->ClearLog();
        Open(link);
        EXPECT_TRUE(BonusRequests().empty()) << "a claimed id is not downloaded again";
        EXPECT_EQ(Toasts(), std::vector<std::string>{CLAIMED});
        EXPECT_EQ(BonusIds(), (std::vector<int>{71, 72, 5}));
        EXPECT_EQ(ClaimFile(), "7");
    }
}

// Each claim adds only the pictures not yet among the bonus pictures: the ids 1, 2 and 3 of one list
// leave its pictures once, and a list that names a picture twice adds it once.
TEST_F(BonusLinkHandlerTest, AClaimAddsOnlyThePicturesNotYetThere) {
    Put("bonus/twice.json", "{\"dataList\":[" + Record(73, "../thumbs/d.png", "") + "," + Record(71, "", "") + "," +
                                Record(73, "", "") + "]}");
    const struct Step {
        const char* link;
        std::vector<int> bonus;
        const char* claims;
    } steps[] = {
        {"shardlume://spring?id=1", {71, 72}, "1"},
        {"shardlume://spring?id=2", {71, 72}, "2,1"},
        {"https://shardlume.app/gift?bonus=spring&id=3", {71, 72}, "3,2,1"},
        {"shardlume://autumn?id=4", {91, 71, 72}, "4,3,2,1"},
        {"shardlume://twice?id=5", {73, 91, 71, 72}, "5,4,3,2,1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.link);
        Open(step.link);
        EXPECT_EQ(Toasts(), std::vector<std::string>{SUCCESS});
        EXPECT_EQ(BonusIds(), step.bonus);
        EXPECT_EQ(ClaimFile(), step.claims);
        WaitToastsOut();
    }
    EXPECT_EQ(GlobalData::localBonusDataList->dataList[0].thumbUrl, server->Base() + "thumbs/d.png");
    GlobalData::ResetForTests();
    GlobalData::InitGlobalData();
    EXPECT_EQ(BonusIds(), (std::vector<int>{73, 91, 71, 72})) << "the file holds each picture once";
}

// However many pictures links bring, the bonus list stays bounded (it is read at every launch): the
// newest are kept, and the cap is logged.
TEST_F(BonusLinkHandlerTest, TheBonusPicturesStayBoundedByTheCap) {
    const int cap = static_cast<int>(GlobalData::MAX_BONUS_PICTURES);
    std::string flood = "{\"dataList\":[";
    for (int i = 0; i < cap + 10; ++i) flood += (i ? "," : "") + Record(100000 + i, "", "");
    Put("bonus/flood.json", flood + "]}");
    Open("shardlume://spring?id=1");
    WaitToastsOut();
    std::vector<std::string> logged;
    const Log::Sink previous = Log::SetSink([&](Log::Severity, std::string_view line) { logged.emplace_back(line); });
    Open("shardlume://flood?id=2");
    Log::SetSink(previous);
    EXPECT_EQ(Toasts(), std::vector<std::string>{SUCCESS});
    std::vector<int> ids = BonusIds();
    ASSERT_EQ(ids.size(), static_cast<size_t>(cap));
    EXPECT_EQ(ids.front(), 100000);
    EXPECT_EQ(ids.back(), 100000 + cap - 1) << "the oldest went first";
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("bonus pictures") != std::string::npos && line.find("cap") != std::string::npos;
    })) << "the cap is logged";
    GlobalData::ResetForTests();
    GlobalData::InitGlobalData();
    EXPECT_EQ(BonusIds().size(), static_cast<size_t>(cap));
}

// The claim is recorded only once its pictures are stored. Where they cannot be (here a folder where
// bonus.json goes), the player is told, nothing of the list is kept, and the same link works once
// the file can be written.
TEST_F(BonusLinkHandlerTest, AClaimWhosePicturesCannotBeStoredStaysOpenAndSaysSo) {
    Open("shardlume://autumn?id=4");
    WaitToastsOut();
    const fs::path bonusFile = FileSystem::DataPath(GlobalData::BONUS_FILE);
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded ? "the store loaded" : "before the store is loaded");
        if (!loaded) GlobalData::ResetForTests();
        fs::remove(bonusFile);
        fs::create_directories(bonusFile / "in the way");
        Open("shardlume://spring?id=7");
        EXPECT_EQ(Toasts(), std::vector<std::string>{GlobalConstant::ERROR_BONUS_NOT_SAVED});
        EXPECT_EQ(ClaimFile(), "4") << "the id stays open";
        EXPECT_EQ(BonusIds(), loaded ? std::vector<int>{91} : std::vector<int>{}) << "nothing of the list kept";
        WaitToastsOut();

        fs::remove_all(bonusFile);
        Open("shardlume://spring?id=7");
        EXPECT_EQ(Toasts(), std::vector<std::string>{SUCCESS});
        EXPECT_EQ(ClaimFile(), "7,4");
        GlobalData::ResetForTests();
        GlobalData::InitGlobalData();
        EXPECT_EQ(BonusIds(), loaded ? (std::vector<int>{71, 72, 91}) : (std::vector<int>{71, 72}));
        WaitToastsOut();
        BonusLinkHandler::SaveLocalCacheBonus("4");
    }
}

// Ids are kept newest first; the file's pieces that are not numbers are skipped on reading.
TEST_F(BonusLinkHandlerTest, ClaimsAreKeptNewestFirstAndUnreadablePiecesOfTheFileAreSkipped) {
    Open("shardlume://spring?id=7");
    Open("shardlume://autumn?id=9");
    EXPECT_EQ(ClaimFile(), "9,7");
    EXPECT_EQ(BonusIds(), (std::vector<int>{91, 71, 72}));

    BonusLinkHandler::SaveLocalCacheBonus("9, x ,-2147483648,2147483648,, 7 ");
    EXPECT_EQ(BonusLinkHandler::LoadLocalCacheBonus(), (std::vector<int32_t>{9, INT32_MIN, 7}));
    EXPECT_EQ(BonusLinkHandler::SerialListBonusID({}), "");
    EXPECT_EQ(BonusLinkHandler::SerialListBonusID({9, -1, 7}), "9,-1,7");
    server->ClearLog();
    Open("https://shardlume.app/gift?bonus=spring&id= -2147483648 ");
    EXPECT_TRUE(BonusRequests().empty()) << "the id was in the file, with its spaces";
}

// Whatever goes wrong with the download, the player hears of a network error and nothing is kept:
// the link works once the server does.
TEST_F(BonusLinkHandlerTest, ADownloadThatGivesNoPicturesIsANetworkErrorAndTheIdStaysOpen) {
    using Fault = CatalogueServer::Fault;
    struct Case {
        const char* caption;
        const char* list;
        Fault fault;
        bool serverDown;
        bool noInternet;
    } cases[] = {
        {"server down", "spring", Fault::None, true, false},
        {"server error", "spring", Fault::Status500, false, false},
        {"an error page with status 200", "spring", Fault::NotJson, false, false},
        {"an empty body", "spring", Fault::Empty, false, false},
        {"half a list", "spring", Fault::Truncated, false, false},
        {"a list without pictures", "empty", Fault::None, false, false},
        {"no such list", "summer", Fault::None, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const std::string path = std::string("/bonus/") + c.list + ".json";
        server->SetFault(path, c.fault);
        if (c.serverDown) server->Stop();
        const std::string link = std::string("shardlume://") + c.list + "?id=7";
        Open(link);
        EXPECT_EQ(Toasts(), std::vector<std::string>{NETWORK});
        EXPECT_EQ(ClaimFile(), "(none)");
        EXPECT_FALSE(FileSystem::Exists(FileSystem::DataPath(GlobalData::BONUS_FILE)));
        EXPECT_TRUE(BonusIds().empty());
        WaitToastsOut();
        server->Start();
        server->ClearFaults();
        if (std::string(c.list) == "spring") {
            Open(link);
            EXPECT_EQ(Toasts(), std::vector<std::string>{SUCCESS}) << "the id was left open";
            EXPECT_EQ(ClaimFile(), "7");
            WaitToastsOut();
            FreshData();
        }
    }
}

// The mend: claimed ids that cannot be read are not written over with the new one alone (every
// earlier link would be claimable again); the link says it failed and nothing is stored.
TEST_F(BonusLinkHandlerTest, ClaimedIdsThatCannotBeReadAreNotWrittenOver) {
    const fs::path claims = FileSystem::DataPath(BonusLinkHandler::CACHE_BONUS);
    fs::create_directories(claims / "unreadable");
    Open("shardlume://spring?id=7");
    EXPECT_EQ(Toasts(), std::vector<std::string>{NETWORK});
    EXPECT_TRUE(BonusRequests().empty());
    EXPECT_TRUE(fs::is_directory(claims / "unreadable"));
    EXPECT_TRUE(BonusIds().empty());
    EXPECT_TRUE(BonusLinkHandler::LoadLocalCacheBonus().empty());
}

// Without any connection the link stops at once, unless the bonus lists are on this device.
TEST_F(BonusLinkHandlerTest, WithoutAConnectionOnlyListsOnThisDeviceAreFetched) {
    handler->internetReachable = [] { return false; };
    std::string error;
    for (const char* elsewhere : {"https://bonus.example.org/", "http://127.0.0.1.example.org/"}) {
        SCOPED_TRACE(elsewhere);
        ASSERT_TRUE(CatalogueBase::Set(elsewhere, error)) << error;
        std::vector<std::string> logged;
        const Log::Sink previous =
            Log::SetSink([&](Log::Severity, std::string_view line) { logged.emplace_back(line); });
        Open("shardlume://spring?id=7");
        Log::SetSink(previous);
        EXPECT_NE(std::find(logged.begin(), logged.end(), "deep link: no internet connection"), logged.end())
            << "stopped before any request";
        EXPECT_EQ(Toasts(), std::vector<std::string>{NETWORK});
        EXPECT_EQ(ClaimFile(), "(none)");
        WaitToastsOut();
    }
    Open("shardlume://");
    EXPECT_EQ(Toasts(), std::vector<std::string>{NETWORK}) << "told before the link is even read";
    WaitToastsOut();

    for (const std::string& base : {server->Base(), Url::FromPath(site.path.string()) + "/"}) {
        SCOPED_TRACE(base);
        ASSERT_TRUE(CatalogueBase::Set(base, error)) << error;
        BonusLinkHandler::SaveLocalCacheBonus("");
        // Pictures already there are not added again: each base's claim starts without them.
        if (GlobalData::localBonusDataList) GlobalData::localBonusDataList->dataList.clear();
        Open("shardlume://spring?id=7");
        EXPECT_EQ(Toasts(), std::vector<std::string>{SUCCESS});
        EXPECT_EQ(ClaimFile(), "7");
        WaitToastsOut();
    }
    EXPECT_EQ(GlobalData::localBonusDataList->dataList[0].thumbUrl, Url::FromPath(site.path.string()) + "/thumbs/a.png")
        << "a list read from files keeps its file addresses";
}

// Links that are not bonus links, or lack a name or an id, go by without a word or a request.
TEST_F(BonusLinkHandlerTest, LinksWithoutAUsableNameOrIdAreIgnored) {
    for (const char* link : {
             "shardlume://spring",                             // no "?"
             "shardlume://spring?ID=7",                        // keys are exact
             "shardlume://spring?id=7=8",                      // not one key and one value
             "shardlume://?id=7",                              // no name
             "shardlume://spring?id=",                         // no id
             "shardlume://spring?id=seven",                    // not a number
             "shardlume://spring?id=2147483648",               // beyond 32 bits
             "shardlume://spring?id=0x10",                     //
             "https://shardlume.app/gift?bonus=spring",        // one piece only
             "https://shardlume.app/gift?bonus=&id=7",         // an empty name
             "https://shardlume.app/gift?bonus=spring&id=",    // an empty id
             "https://shardlume.app/gift?bonus=spring&idx=7",  //
             "https://example.org/gift?bonus=spring&id=7",     // neither form
             "",
         }) {
        SCOPED_TRACE(link);
        Open(link);
        EXPECT_TRUE(Toasts().empty());
        EXPECT_TRUE(server->Log().empty());
    }
    EXPECT_EQ(ClaimFile(), "(none)");
}

// The first id of a custom-scheme link counts, the last of a web link.
TEST_F(BonusLinkHandlerTest, TheFirstIdCountsInACustomLinkAndTheLastInAWebLink) {
    Open("shardlume://spring?id=3&id=4");
    EXPECT_EQ(ClaimFile(), "3");
    Open("https://shardlume.app/gift?bonus=autumn&id=3&id=4&bonus=autumn");
    EXPECT_EQ(ClaimFile(), "4,3");
}

// What a server that decodes a path before it looks the file up makes of it.
std::string Decoded(const std::string& path) {
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
            out += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += path[i];
        }
    }
    return out;
}

// The mend: a name is one path segment of the bonus folder, whatever it holds. Every request the
// server saw stayed inside /bonus/, also once decoded; names that name no file there (or that a
// decoding server would split at a separator) are not asked for.
TEST_F(BonusLinkHandlerTest, HostileNamesNeverLeaveTheBonusFolderOfTheServer) {
    const std::vector<std::string> names = {
        "../categories",
        "..",
        ".",
        "secret/list",
        "a/../../categories",
        "%2e%2e/categories",
        "..%2Fcategories",
        "a?b",
        "a#b",
        "%",
        "spring%00",
        "spring\r\nHost: evil",
        std::string("a\0b", 3),
        "\x01\x7f",
        " ",
        "..\\categories",
        "spring/",
        "//evil.example.org/x",
        "@evil",
        "%2e%2e",
        "..json",
        "spring.json?x=",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        server->ClearLog();
        OpenAll({"https://shardlume.app/gift?bonus=" + name + "&id=11", "shardlume://" + name + "?id=12"});
        for (const std::string& asked : server->Log()) {
            ASSERT_TRUE(asked.starts_with("/bonus/")) << asked;
            EXPECT_TRUE(asked.ends_with(".json")) << asked;
            const std::string file = Decoded(asked).substr(7);
            EXPECT_EQ(file.find_first_of("/\\"), std::string::npos) << asked;
        }
        if (name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
            EXPECT_TRUE(server->Log().empty()) << "no request at all";
        }
        WaitToastsOut();
    }
    EXPECT_EQ(ClaimFile(), "(none)") << "no hostile name reached a list";
    EXPECT_TRUE(BonusIds().empty());
    EXPECT_EQ(server->Requests("/categories.json"), 0);
}

// The mend: two links with the same id at once both download, but the list is added once; the
// second hears that it was claimed.
TEST_F(BonusLinkHandlerTest, TwoLinksWithOneIdAtOnceAddTheListOnce) {
    OpenAll({"shardlume://spring?id=7", "https://shardlume.app/gift?bonus=spring&id=7"});
    EXPECT_EQ(BonusRequests().size(), 2u) << "both were open when they started";
    EXPECT_EQ(BonusIds(), (std::vector<int>{71, 72}));
    EXPECT_EQ(ClaimFile(), "7");
    std::vector<std::string> toasts = ToastsInTurn();
    std::sort(toasts.begin(), toasts.end());
    std::vector<std::string> expected = {SUCCESS, CLAIMED};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(toasts, expected);

    // Two different ids at once both count.
    OpenAll({"shardlume://autumn?id=8", "shardlume://autumn?id=9"});
    EXPECT_EQ(BonusIds(), (std::vector<int>{91, 71, 72})) << "the second added nothing new";
    const std::string ids = ClaimFile();
    EXPECT_TRUE(ids == "9,8,7" || ids == "8,9,7") << ids;
}

// The handler is app-wide: a download started on one screen finishes on the next, and its toast
// shows there; a link that arrives before the handler exists waits for it.
TEST_F(BonusLinkHandlerTest, ALinkOutlivesAScreenChangeAndALinkBeforeTheHandlerWaitsForIt) {
    server->SetFault("/bonus/spring.json", CatalogueServer::Fault::Stall);
    server->stallMs = 400;
    SceneObject* next = nullptr;
    Engine::Instance().RegisterScreen(5, [&] {
        next = MakeCanvas();
        std::string error;
        EXPECT_TRUE(DialogManager::Create(next, error)) << error;
    });
    DeepLinks::Open("shardlume://spring?id=7");
    Run(0.2);
    ASSERT_EQ(Http::Pending(), 1u);
    Engine::Instance().LoadScreen(5);
    Run(DT);
    ASSERT_TRUE(next);
    canvas = next;
    OpenAll({});
    EXPECT_EQ(ClaimFile(), "7");
    EXPECT_EQ(Toasts(), std::vector<std::string>{SUCCESS});

    Engine::Instance().Reset();
    DeepLinks::Open("shardlume://autumn?id=9");
    Run(0.5);
    EXPECT_EQ(DeepLinks::Pending(), 1u) << "nobody took it yet";
    canvas = MakeCanvas();
    std::string error;
    ASSERT_TRUE(DialogManager::Create(canvas, error)) << error;
    handler = Scene::Current().CreateObject("Links")->AddComponent<BonusLinkHandler>();
    handler->internetReachable = [] { return true; };
    OpenAll({});
    EXPECT_EQ(ClaimFile(), "9,7");
}

// A script's "link" line opens the game with the rest of the line, as the platform would.
TEST(DeeplinkScript, ALinkLineHandsTheRestOfItsLineToThePlatformsLinks) {
    DeepLinks::Reset();
    std::string error;
    std::optional<PointerScript> script =
        PointerScript::Parse("2 link shardlume://spring?id=7\n3 link   https://x.example/a b?c=d \r\n", error);
    ASSERT_TRUE(script) << error;
    script->Start(0);
    script->Advance();
    EXPECT_EQ(DeepLinks::Pending(), 0u);
    script->Advance();
    script->Advance();
    EXPECT_EQ(DeepLinks::Take(), (std::vector<std::string>{"shardlume://spring?id=7", "https://x.example/a b?c=d"}));
    for (const char* bad : {"4 link", "4 link   ", "-1 link shardlume://a?id=1"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(PointerScript::Parse(bad, error));
        EXPECT_NE(error.find("FRAME link LINK"), std::string::npos) << error;
    }
}

}  // namespace
