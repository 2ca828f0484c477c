// The player's progress in the real game under Xvfb: a picture left half-solved comes back at its
// turn after a relaunch, and a home's progress exported and imported into a fresh one gives the same
// menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/core/file_system.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* LIBRARY_TAB = "MainMenu/PnlBottom/BottomMenu/Library";
constexpr const char* FIRST_CELL = "MainMenu/List/Content/Cell0";
constexpr const char* COUNT = "TopBar/TriangleCount";
constexpr const char* TODAY = "20270105";

nlohmann::json ReadDump(const fs::path& png) {
    std::ifstream in(fs::path(png).replace_extension(".json"));
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

std::string TextOf(const nlohmann::json& dump, const std::string& suffix) {
    for (const auto& e : dump["elements"])
        if (e.value("path", "").ends_with(suffix)) return e.value("text", "");
    return "(none)";
}

// A swipe of `n` frames from (x, y), (dx, dy) pixels a frame, then the release.
std::string Drag(int frame, int x, int y, int dx, int dy, int n) {
    std::string s = std::to_string(frame) + " down " + std::to_string(x) + " " + std::to_string(y) + "\n";
    for (int i = 1; i <= n; ++i)
        s +=
            std::to_string(frame + i) + " move " + std::to_string(x + dx * i) + " " + std::to_string(y + dy * i) + "\n";
    return s + std::to_string(frame + n + 1) + " up " + std::to_string(x + dx * n) + " " + std::to_string(y + dy * n) +
           "\n";
}

// The real game on `home`, a fixed step and seed, the demo catalogue on a fixed day.
RunResult Game(const fs::path& home, const std::string& script, const std::string& more = "") {
    const fs::path file = home.parent_path() / ("script-" + std::to_string(std::hash<std::string>()(script)));
    std::ofstream(file) << script;
    return RunTool("env", "SDL_AUDIODRIVER=dummy " + std::string(GAME_ASAN) +
                              " SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                              " SHARDLUME_HOME=" + Quote(home.string()) + " xvfb-run -a -s '-screen 0 1024x1024x24' " +
                              Quote(SHARDLUME_PATH) + " --set TUT_COMPLETED_KEY=1 --seed 1 --fixed-step 0.02 --today " +
                              TODAY + " --frames 6000 --script " + Quote(file.string()) + " " + more);
}

RunResult Shardlume(const fs::path& home, const std::string& arguments) {
    return RunTool("env", std::string(GAME_ASAN) + " SHARDLUME_HOME=" + Quote(home.string()) + " " +
                              Quote(SHARDLUME_PATH) + " " + arguments);
}

std::string Opening(const std::string& at) { return "1 wait " + std::string(LIBRARY_TAB) + "\n" + at; }

// Half a picture played, the game quit, the picture opened again after a relaunch: the same cloud at
// the same turn, not a new one; solved, its resume point goes.
TEST(ProgressE2e, APictureLeftHalfSolvedResumesAtItsTurnAfterARelaunch) {
    TempFolder folder;
    const fs::path home = folder.path / "home", shots = folder.path;
    const std::string resume = (home / "data/resume_703171358.json").string();
    // Every game starts from tutorial 0's turn here: a horizontal swipe solves it; this is half of one.
    std::string first = Opening("20 tap " + std::string(FIRST_CELL) + "\n21 wait TopBar/Help\n");
    first += Drag(40, 100, 480, 5, 0, 40);
    // Saved while playing, before any quit.
    first += "200 wait-file " + resume + "\n";
    first += "210 shot " + (shots / "half.png").string() + "\n211 quit\n";
    const RunResult played = Game(home, first, "--tutorial-index 0");
    ASSERT_EQ(played.status, 0) << played.output;
    const std::string half = TextOf(ReadDump(shots / "half.png"), COUNT);
    ASSERT_NE(half.find("pieces"), std::string::npos) << half;

    // A relaunch without the fixed start: the cloud could only be random, unless it resumes.
    std::string second = Opening("20 tap " + std::string(FIRST_CELL) + "\n21 wait TopBar/Help\n");
    second += "60 shot " + (shots / "resumed.png").string() + "\n";
    second += Drag(61, 300, 480, 5, 0, 40);
    second += "102 wait Finished/Next\n110 quit\n";
    const RunResult resumed = Game(home, second);
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_EQ(TextOf(ReadDump(shots / "resumed.png"), COUNT), half) << "the same pieces, as near the picture";
    // The other half of the swipe solved it: its point is gone.
    const std::string finished = FileSystem::ReadAllText((home / "data/game_finished").string());
    EXPECT_NE(finished.find("703171358"), std::string::npos) << resumed.output;
    EXPECT_FALSE(fs::exists(resume));
}

// The elements the menu shows and their texts, on the library, the bonus category and the settings tab.
std::map<std::string, std::string> Menu(const fs::path& home, const fs::path& shots) {
    std::string s = Opening("");
    s += "40 shot " + (shots / "library.png").string() + "\n";
    // The category bar slid to its end (three swipes past the demo's twelve), where the bonus category is.
    for (int swipe = 0; swipe < 3; ++swipe) s += Drag(41 + swipe * 20, 500, 585, -90, 0, 5);
    s += "120 tap CategoryBar/Content/Category11\n";
    s += "170 shot " + (shots / "bonus.png").string() + "\n";
    s += "171 tap BottomMenu/Settings\n";
    s += "220 shot " + (shots / "settings.png").string() + "\n221 quit\n";
    const RunResult run = Game(home, s);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::exists(shots / "settings.json")) << run.output;
    std::map<std::string, std::string> seen;
    for (const char* name : {"library", "bonus", "settings"}) {
        const nlohmann::json dump = ReadDump(shots / (std::string(name) + ".png"));
        for (const auto& e : dump["elements"])
            seen[std::string(name) + ": " + e.value("path", "")] = e.value("text", "") + " " + e.value("sprite", "");
    }
    return seen;
}

TEST(ProgressE2e, ExportedProgressImportedIntoAFreshHomeGivesTheSameMenu) {
    TempFolder folder;
    const fs::path a = folder.path / "a", b = folder.path / "b";
    // A finished picture, a bonus list claimed by a link, a switch turned off.
    std::string play = Opening("20 tap " + std::string(FIRST_CELL) + "\n21 wait TopBar/Help\n");
    play += Drag(40, 100, 480, 5, 0, 80) + "122 wait Finished/Next\n123 tap Finished/Next\n";
    play += "124 wait " + std::string(LIBRARY_TAB) + "\n130 link shardlume://winter-gift?id=20261224\n300 quit\n";
    ASSERT_EQ(Game(a, play, "--tutorial-index 0 --set setting_hide_colored=1").status, 0);
    ASSERT_TRUE(fs::exists(a / "data/bonus.json"));

    const std::string file = (folder.path / "moved/progress.txt").string();
    const RunResult exported = Shardlume(a, "--export " + Quote(file));
    ASSERT_EQ(exported.status, 0) << exported.output;
    EXPECT_NE(exported.output.find(file), std::string::npos) << exported.output;
    const RunResult imported = Shardlume(b, "--import " + Quote(file));
    ASSERT_EQ(imported.status, 0) << imported.output;

    fs::create_directories(folder.path / "shots-a");
    fs::create_directories(folder.path / "shots-b");
    fs::create_directories(folder.path / "shots-fresh");
    const auto menuA = Menu(a, folder.path / "shots-a");
    const auto menuB = Menu(b, folder.path / "shots-b");
    ASSERT_GT(menuA.size(), 20u);
    EXPECT_TRUE(menuA.count("settings: MainMenu/PnlSettings/Panel/Rows/HideColored/Switch"));
    // What the menu shows only with the progress: the bonus category, and the finished picture left
    // out by the hide-finished switch.
    const std::string bonus = "bonus: MainMenu/TopPanel/CategoryBar/Content/Category11/Label";
    ASSERT_TRUE(menuB.count(bonus)) << [&] {
        std::string all;
        for (const auto& [k, v] : menuB) all += k + " = " + v + "\n";
        return all;
    }();
    EXPECT_EQ(menuB.at(bonus), "Bonus ");
    const auto fresh = Menu(folder.path / "fresh", folder.path / "shots-fresh");
    EXPECT_NE(fresh, menuB);
    EXPECT_EQ(menuA, menuB);
}

TEST(ProgressE2e, ADamagedFileIsRefusedWithAMessageAndNothingChanges) {
    TempFolder folder;
    const fs::path home = folder.path / "home";
    ASSERT_EQ(
        Shardlume(home, "--set setting_enable_music=0 --export " + Quote((folder.path / "p.txt").string())).status, 2)
        << "the export takes no other flag";
    ASSERT_EQ(Shardlume(home, "--export " + Quote((folder.path / "p.txt").string())).status, 0);
    const std::string good = FileSystem::ReadAllText((folder.path / "p.txt").string());
    folder.Write("cut.txt", good.substr(0, good.size() / 2));
    folder.Write("foreign.txt", "{\"ints\": {}, \"strings\": {}}\n");
    const auto before = [&] {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(home / "data")) names.insert(e.path().filename().string());
        return names;
    }();
    for (const char* name : {"cut.txt", "foreign.txt", "none.txt"}) {
        SCOPED_TRACE(name);
        const RunResult r = Shardlume(home, "--import " + Quote((folder.path / name).string()));
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("Nothing was changed"), std::string::npos) << r.output;
        std::set<std::string> after;
        for (const auto& e : fs::directory_iterator(home / "data")) after.insert(e.path().filename().string());
        EXPECT_EQ(after, before);
    }
}

int Count(const nlohmann::json& dump, const std::string& suffix) {
    int n = 0;
    for (const auto& e : dump["elements"]) n += e.value("path", "").ends_with(suffix);
    return n;
}

// Each switch of the settings panel as the game acts on it, on and off (the stored keys and defaults of
// earlier versions).
TEST(ProgressE2e, EachSwitchActsInTheGame) {
    TempFolder folder;
    // The first picture solved, then left alone on its finished panel for six seconds; or the menu.
    const auto solve = [](const fs::path& shots) {
        std::string s = Opening("20 tap " + std::string(FIRST_CELL) + "\n21 wait TopBar/Help\n");
        s += "30 shot " + (shots / "playing.png").string() + "\n";
        s += Drag(40, 100, 480, 5, 0, 80) + "122 wait Finished/Next\n";
        return s + "420 shot " + (shots / "later.png").string() + "\n421 quit\n";
    };
    const auto menu = [](const fs::path& shots) {
        return Opening("40 shot " + (shots / "playing.png").string() + "\n41 quit\n");
    };
    const struct {
        const char* set;
        std::function<std::string(const fs::path&)> script;
        std::function<void(const nlohmann::json& playing, const nlohmann::json& later)> check;
    } cases[] = {
        {"setting_show_number=1", solve,
         [](const nlohmann::json& playing, const nlohmann::json&) {
             EXPECT_NE(TextOf(playing, COUNT).find("pieces · "), std::string::npos) << TextOf(playing, COUNT);
         }},
        {"setting_show_number=0", solve,
         [](const nlohmann::json& playing, const nlohmann::json&) { EXPECT_EQ(TextOf(playing, COUNT), "(none)"); }},
        {"setting_auto_switch=1", solve,
         [](const nlohmann::json&, const nlohmann::json& later) {
             EXPECT_EQ(Count(later, "Finished/Next"), 0) << "the next picture is in play";
             EXPECT_EQ(Count(later, "TopBar/Back"), 1);
         }},
        {"setting_auto_switch=0", solve,
         [](const nlohmann::json&, const nlohmann::json& later) { EXPECT_EQ(Count(later, "Finished/Next"), 1); }},
        {"setting_enable_promotion=1", menu,
         [](const nlohmann::json& shown, const nlohmann::json&) { EXPECT_EQ(Count(shown, "Indicator/Dot"), 6); }},
        {"setting_enable_promotion=0", menu,
         [](const nlohmann::json& shown, const nlohmann::json&) {
             EXPECT_EQ(Count(shown, "Indicator/Dot"), 2) << "today's picture and the picture card";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        const fs::path home = folder.path / (std::string("home-") + c.set);
        fs::create_directories(home);
        const RunResult run = Game(home, c.script(home), std::string("--tutorial-index 0 --set ") + c.set);
        ASSERT_EQ(run.status, 0) << run.output;
        c.check(ReadDump(home / "playing.png"), ReadDump(home / "later.png"));
    }
}

}  // namespace
