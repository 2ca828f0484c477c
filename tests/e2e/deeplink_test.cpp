// Bonus links in the real game under Xvfb: a link handed over by a second launch while the game
// runs, a link on the command line of a first launch, and the desktop entry that registers the
// scheme. The catalogue is the demo one, served by a real server on 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "catalogue_server.h"
#include "platform/core/file_system.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* TODAY = "20261223";
constexpr const char* LINK = "shardlume://winter-gift?id=20261224";
constexpr const char* CLAIMED = "This bonus has already been claimed.";
constexpr const char* SUCCESS = "You have a new bonus!\nIts pictures are in the Bonus category.";
// The demo catalogue's bonus list: its three pictures, by id.
const std::vector<int> WINTER_GIFT = {132297495, 115519876, 98742257};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

nlohmann::json ReadDump(const fs::path& png) {
    std::ifstream in(fs::path(png).replace_extension(".json"));
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

// Cells of the picture list, and whether some element shows `text`.
int ListCells(const nlohmann::json& dump) {
    int n = 0;
    for (const auto& e : dump["elements"]) {
        const std::string path = e.value("path", "");
        const size_t at = path.find("MainMenu/List/Content/Cell");
        n += at != std::string::npos && path.find('/', at + 26) == std::string::npos;
    }
    return n;
}
bool Shows(const nlohmann::json& dump, const std::string& text) {
    for (const auto& e : dump["elements"])
        if (e.value("text", "") == text) return true;
    return false;
}

// From the menu: the category bar dragged to its end and the bonus category (the last) chosen.
std::string OpenBonusCategory(int at, const fs::path& shot) {
    const auto line = [&](int frame, const std::string& what) {
        return std::to_string(at + frame) + " " + what + "\n";
    };
    // Three swipes reach the end of the demo's twelve categories.
    std::string s;
    for (int swipe = 0; swipe < 3; ++swipe) {
        const int start = swipe * 20;
        s += line(start, "down 500 585");
        for (int i = 1; i <= 5; ++i) s += line(start + i, "move " + std::to_string(500 - 90 * i) + " 585");
        s += line(start + 6, "up 50 585");
    }
    s += line(80, "tap MainMenu/TopPanel/CategoryBar/Content/Category11");
    s += line(130, "shot " + shot.string());
    return s;
}

class DeeplinkE2e : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(SHARDLUME_ASSETS) / "catalogue", folder.path / "catalogue", fs::copy_options::recursive);
        server = std::make_unique<CatalogueServer>(folder.path / "catalogue");
        // The user's runtime folder, private as the system makes it.
        fs::create_directories(run);
        chmod(run.c_str(), 0700);
    }

    // The environment every launch shares: one player, one runtime folder.
    std::string Environment() const {
        return "SDL_AUDIODRIVER=dummy SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
               " SHARDLUME_HOME=" + Quote(home.string()) + " XDG_RUNTIME_DIR=" + Quote(run.string());
    }
    std::string Game(const std::string& script, const std::string& more = "") const {
        const fs::path file = folder.path / ("script-" + std::to_string(std::hash<std::string>()(script)));
        std::ofstream(file) << script;
        return Quote(SHARDLUME_PATH) + " --seed 1 --fixed-step 0.02 --today " + TODAY +
               " --set TUT_COMPLETED_KEY=1 --frames 5000 --catalogue " + Quote(server->Base()) + " --script " +
               Quote(file.string()) + " " + more;
    }

    TempFolder folder;
    std::unique_ptr<CatalogueServer> server;
    fs::path home = folder.path / "home", run = folder.path / "run";
};

// The running game gets the link of a second launch: the pictures join its bonus category, and the
// second launch ends at once with status 0 without a window (it runs where no window can open: no
// display and no video driver, so opening one would fail it).
TEST_F(DeeplinkE2e, ASecondLaunchWithALinkHandsItToTheRunningGameAndEnds) {
    const fs::path ready = folder.path / "ready.png", bonus = folder.path / "bonus.png", go = folder.path / "go";
    std::string script = "1 wait MainMenu/PnlBottom/BottomMenu/Library\n20 shot " + ready.string() + "\n";
    script += "21 wait-file " + go.string() + "\n";
    script += OpenBonusCategory(60, bonus) + "400 quit\n";
    // Both launches on one display: the first in the background, the second once the menu is up.
    const fs::path shell = folder.path / "two-launches.sh";
    std::ofstream(shell) << "set -u\n"
                         << Game(script) << " >" << Quote((folder.path / "first.log").string()) << " 2>&1 &\n"
                         << "first=$!\n"
                         << "for i in $(seq 600); do [ -e " << Quote(fs::path(ready).replace_extension(".json"))
                         << " ] && break; sleep 0.1; done\n"
                         << "env -u DISPLAY SDL_VIDEODRIVER=none " << Quote(SHARDLUME_PATH) << " " << Quote(LINK)
                         << " >" << Quote((folder.path / "second.log").string()) << " 2>&1\n"
                         << "echo $? >" << Quote((folder.path / "second.status").string()) << "\n"
                         << "kill -0 $first && echo alive >" << Quote((folder.path / "first.alive").string()) << "\n"
                         << "sleep 0.5; touch " << Quote(go.string()) << "\n"
                         << "wait $first\n";
    const RunResult both =
        RunTool("env", Environment() + " xvfb-run -a -s '-screen 0 1024x1024x24' sh " + Quote(shell.string()));
    ASSERT_EQ(both.status, 0) << both.output;
    const std::string first = ReadText(folder.path / "first.log"), second = ReadText(folder.path / "second.log");
    EXPECT_EQ(ReadText(folder.path / "second.status"), "0\n") << second;
    EXPECT_NE(second.find("the link went to the game that is running"), std::string::npos) << second;
    EXPECT_EQ(ReadText(folder.path / "first.alive"), "alive\n") << "the second launch ended while the game ran on";
    EXPECT_NE(first.find("a later launch handed over a link"), std::string::npos) << first;
    EXPECT_NE(first.find("claimed with id 20261224, 3 pictures"), std::string::npos) << first;
    EXPECT_EQ(first.find("script: the run ended"), std::string::npos) << first;
    EXPECT_EQ(server->Requests("/bonus/winter-gift.json"), 1);

    // The same launch with no game running is the game, and there it cannot open its window.
    const RunResult alone = RunTool("env", "-u DISPLAY SDL_VIDEODRIVER=none " + Environment() + " " +
                                               Quote(SHARDLUME_PATH) + " " + Quote(LINK) + " --frames 2");
    EXPECT_EQ(alone.status, 1) << alone.output;
    EXPECT_NE(alone.output.find("SDL cannot start"), std::string::npos) << alone.output;

    const nlohmann::json shown = ReadDump(bonus);
    ASSERT_TRUE(shown.is_object()) << first;
    EXPECT_EQ(ListCells(shown), 3) << "the bonus category shows the gift's pictures";
    const std::string ids = ReadText(home / "data/cache_link_id");
    EXPECT_EQ(ids, "20261224");
    const auto stored = nlohmann::json::parse(ReadText(home / "data/bonus.json").substr(3));
    std::vector<int> storedIds;
    for (const auto& g : stored["dataList"]) {
        storedIds.push_back(g["itemID"]);
        EXPECT_TRUE(g["mapUrl"].get<std::string>().starts_with(server->Base() + "pictures/bonus/"));
    }
    EXPECT_EQ(storedIds, WINTER_GIFT);
    for (const auto& entry : fs::directory_iterator(run))
        EXPECT_NE(entry.path().extension(), ".sock") << "the game took its socket with it";
}

// A link on the command line with no game running: this launch is the game and claims it; the
// pictures are still there after a restart, where the same link only says it was claimed.
TEST_F(DeeplinkE2e, ALinkOnTheCommandLineIsClaimedOnceAndItsPicturesStayAfterARestart) {
    for (const char* pass : {"first", "again"}) {
        SCOPED_TRACE(pass);
        const fs::path toast = folder.path / (std::string(pass) + "-toast.png");
        const fs::path bonus = folder.path / (std::string(pass) + "-bonus.png");
        const std::string script = "1 wait MainMenu/PnlBottom/BottomMenu/Library\n20 shot " + toast.string() + "\n" +
                                   OpenBonusCategory(150, bonus) + "300 quit\n";
        server->ClearLog();
        const RunResult run =
            RunTool("env", Environment() + " xvfb-run -a -s '-screen 0 1024x1024x24' " + Game(script, Quote(LINK)));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(Shows(ReadDump(toast), std::string(pass) == "first" ? SUCCESS : CLAIMED)) << run.output;
        EXPECT_EQ(server->Requests("/bonus/winter-gift.json"), std::string(pass) == "first" ? 1 : 0);
        EXPECT_EQ(ListCells(ReadDump(bonus)), 3);
        EXPECT_EQ(ReadText(home / "data/cache_link_id"), "20261224");
    }
}

// One game per data folder, however two launches meet: a plain launch beside a running game, and a
// plain and a link launch started a few milliseconds apart in either order. Exactly one of each pair
// is the game; the other hands over (its link, or a request to come to the front) and ends with 0.
TEST_F(DeeplinkE2e, TwoLaunchesAtOnceLeaveOneGame) {
    struct Round {
        const char* caption;
        bool firstHasLink, secondHasLink;
        const char* delay;  // seconds between the two starts
    };
    const Round rounds[] = {
        {"plain, then plain once the first runs", false, false, "1.5"},
        {"plain and plain at once", false, false, "0"},
        {"plain, then a link 50 ms later", false, true, "0.05"},
        {"a link, then plain 50 ms later", true, false, "0.05"},
        {"plain and a link at once", false, true, "0"},
        {"a link, then plain 300 ms later", true, false, "0.3"},
    };
    int round = 0;
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.caption);
        const fs::path dir = folder.path / ("round" + std::to_string(round++));
        fs::create_directories(dir);
        // The game stays until the test has seen the other launch end (or has waited long enough).
        const fs::path go = dir / "go";
        const std::string script = "1 wait-file " + go.string() + "\n2 quit\n";
        const auto launch = [&](bool link, const char* name) {
            const std::string out = Quote((dir / name).string());
            return Game(script, link ? Quote(LINK) : "") + " >" + out + ".log 2>&1; echo $? >" + out + ".status";
        };
        const fs::path shell = dir / "launches.sh";
        std::ofstream(shell) << "(" << launch(r.firstHasLink, "first") << ") &\nsleep " << r.delay << "\n("
                             << launch(r.secondHasLink, "second") << ") &\n"
                             << "for i in $(seq 300); do ls " << Quote(dir.string())
                             << " | grep -q status && break; sleep 0.1; done\n"
                             << "sleep 0.2; touch " << Quote(go.string()) << "\nwait\n";
        const RunResult both =
            RunTool("env", Environment() + " xvfb-run -a -s '-screen 0 1024x1024x24' sh " + Quote(shell.string()));
        ASSERT_EQ(both.status, 0) << both.output;
        int games = 0, handedOver = 0;
        for (const char* name : {"first", "second"}) {
            const std::string log = ReadText(dir / (std::string(name) + ".log"));
            EXPECT_EQ(ReadText(dir / (std::string(name) + ".status")), "0\n") << name << ": " << log;
            const bool over = log.find("went to the game that is running") != std::string::npos ||
                              log.find("it was brought to the front") != std::string::npos;
            handedOver += over;
            if (!over) {
                ++games;
                EXPECT_TRUE(log.find("a later launch handed over a link") != std::string::npos ||
                            log.find("asked this game to come to the front") != std::string::npos)
                    << name << " is the game but heard nothing of the other launch: " << log;
            }
        }
        EXPECT_EQ(games, 1);
        EXPECT_EQ(handedOver, 1);
    }
}

// `./x install-desktop`'s script: an entry that opens shardlume:// links with this build, its Exec
// line quoted so that any folder name reads back as it is.
TEST(DeeplinkInstall, TheDesktopEntryRegistersTheSchemeWithTheProgramsRealPath) {
    TempFolder folder;
    const fs::path odd = folder.path / "my \"games\" $HOME 100% `x` \\";
    fs::create_directories(odd / "assets");
    const fs::path program = odd / "shardlume";
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
    const std::string env = "HOME=" + Quote(folder.path.string()) +
                            " XDG_DATA_HOME=" + Quote((folder.path / "data").string()) +
                            " XDG_CONFIG_HOME=" + Quote((folder.path / "config").string());
    const RunResult run = RunTool("env", env + " " + Quote(SHARDLUME_SOURCE_DIR "/tools/install_desktop.sh") + " " +
                                             Quote(program.string()) + " " + Quote((odd / "assets").string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string entry = ReadText(folder.path / "data/applications/shardlume.desktop");
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/shardlume;\n"), std::string::npos) << entry;
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n")) << entry;
    // Exec read back as a desktop reads it: the string's escapes, then the quoted arguments.
    std::istringstream lines(entry);
    std::string line, exec;
    while (std::getline(lines, line))
        if (line.starts_with("Exec=")) exec = line.substr(5);
    std::string unescaped;
    for (size_t i = 0; i < exec.size(); ++i) unescaped += exec[i] == '\\' && i + 1 < exec.size() ? exec[++i] : exec[i];
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false, any = false;
    for (size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (quoted && c == '\\' && i + 1 < unescaped.size()) {
            current += unescaped[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any || !current.empty()) arguments.push_back(current);
            current.clear();
            any = false;
        } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
            current += '%';
            ++i;
        } else {
            current += c;
        }
    }
    arguments.push_back(current);
    const std::vector<std::string> expected = {"env", "SHARDLUME_ASSETS=" + (odd / "assets").string(), program.string(),
                                               "%u"};
    EXPECT_EQ(arguments, expected) << exec;

    const RunResult bad = RunTool("env", env + " " + Quote(SHARDLUME_SOURCE_DIR "/tools/install_desktop.sh") + " " +
                                             Quote((folder.path / "nothing").string()) + " " + Quote(odd.string()));
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_NE(bad.output.find("is not a program"), std::string::npos) << bad.output;
}

}  // namespace
