#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "catalogue_server.h"
#include "platform/core/file_system.h"
#include "platform/image/image_decoder.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

using namespace std::chrono_literals;

// Names the script and the checks find the menu's parts by.
constexpr const char* LIBRARY_TAB = "MainMenu/PnlBottom/BottomMenu/Library";
constexpr const char* LIST = "MainMenu/List/Content/";
constexpr const char* CATEGORY_BAR = "MainMenu/TopPanel/CategoryBar/Content/";
// A day inside the demo catalogue's span (a year each side of its build day), and not the machine's:
// the daily card in front of the carousel is that day's.
constexpr const char* TODAY = "20270105";
// The daily card keeps its title on one line.
constexpr const char* TODAY_CARD = "05 January";
// The first picture of the first category (animals/fox, 800 triangles) and its id.
constexpr const char* FIRST_ID = "703171358";

const nlohmann::json* Element(const nlohmann::json& dump, const std::string& suffix) {
    for (const auto& e : dump["elements"])
        if (const std::string path = e.value("path", ""); path.ends_with(suffix)) return &e;
    return nullptr;
}

nlohmann::json ReadDump(const std::filesystem::path& png) {
    std::ifstream in(std::filesystem::path(png).replace_extension(".json"));
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

// Whether the middle of a screenshot shows a picture rather than the dark background.
bool MiddleIsLit(const std::filesystem::path& png) {
    Texture image;
    std::string error;
    if (!ImageDecoder::Decode(FileSystem::ReadAllBytes(png.string()), image, error)) return false;
    const uint8_t* middle = image.Pixel(image.width / 2, image.height / 2);
    return !(middle[0] < 30 && middle[1] < 30 && middle[2] < 40);
}

// A drag of `n` frames from (x, y), (dx, dy) pixels a frame, then the release.
std::string Drag(int frame, int x, int y, int dx, int dy, int n) {
    std::string script = std::to_string(frame) + " down " + std::to_string(x) + " " + std::to_string(y) + "\n";
    for (int i = 1; i <= n; ++i)
        script +=
            std::to_string(frame + i) + " move " + std::to_string(x + dx * i) + " " + std::to_string(y + dy * i) + "\n";
    return script + std::to_string(frame + n + 1) + " up " + std::to_string(x + dx * n) + " " +
           std::to_string(y + dy * n) + "\n";
}

// The real game under Xvfb: its data under `home`, a fixed step and seed, today the demo catalogue's
// day, `more` flags (the catalogue, settings); the run is bounded by `frames`.
RunResult Game(const std::filesystem::path& home, const std::string& script, const std::filesystem::path& folder,
               const std::string& more, int frames = 5000) {
    const std::filesystem::path scriptPath = folder / ("script-" + std::to_string(std::hash<std::string>()(script)));
    std::ofstream(scriptPath) << script;
    return RunTool("env", "SDL_AUDIODRIVER=dummy SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                              " SHARDLUME_HOME=" + Quote(home.string()) + " xvfb-run -a -s '-screen 0 1024x1024x24' " +
                              Quote(SHARDLUME_PATH) + " --seed 1 --fixed-step 0.02 --today " + TODAY +
                              " --tutorial-index 0 --frames " + std::to_string(frames) + " --script " +
                              Quote(scriptPath.string()) + " " + more);
}

// From the menu: the first picture picked, solved by a horizontal swipe (every game starts from
// tutorial 0's orientation), its finished panel, next, and back at the menu with the cell revealed.
// `at` is the script frame the menu is interactive from; shots go to `shots` as NAME.png.
std::string PlayFirstPicture(int at, const std::filesystem::path& shots) {
    const auto shot = [&](int frame, const char* name) {
        return std::to_string(frame) + " shot " + (shots / (std::string(name) + ".png")).string() + "\n";
    };
    std::string s;
    s += std::to_string(at) + " wait " + LIBRARY_TAB + "\n";
    s += shot(at + 20, "menu");
    s += std::to_string(at + 21) + " tap " + LIST + "Cell0\n";
    s += std::to_string(at + 22) + " wait TopBar/Help\n";
    s += shot(at + 30, "game");
    s += Drag(at + 60, 100, 480, 5, 0, 80);
    s += std::to_string(at + 142) + " wait Finished/Next\n";
    s += shot(at + 150, "finished");
    s += std::to_string(at + 151) + " tap Finished/Next\n";
    s += std::to_string(at + 152) + " wait " + LIBRARY_TAB + "\n";
    // The reveal waits a second, then plays its particles over the cell.
    s += shot(at + 160, "back");
    s += shot(at + 230, "revealed");
    s += std::to_string(at + 231) + " quit\n";
    return s;
}

// What every step of PlayFirstPicture shows.
void CheckFirstPicturePlayed(const std::filesystem::path& shots, const std::filesystem::path& home) {
    {
        SCOPED_TRACE("menu");
        const nlohmann::json menu = ReadDump(shots / "menu.png");
        ASSERT_TRUE(menu.is_object()) << "no menu shot";
        const auto* first = Element(menu, std::string(CATEGORY_BAR) + "Category0/Label");
        ASSERT_TRUE(first);
        EXPECT_EQ(first->value("text", ""), "Animals");
        EXPECT_TRUE(Element(menu, std::string(LIST) + "Cell0/Question")) << "unsolved: the placeholder";
        const auto* daily = Element(menu, "Pager/Content/Page0/Title");
        ASSERT_TRUE(daily);
        EXPECT_EQ(daily->value("text", ""), TODAY_CARD) << "the day given with --today";
        EXPECT_FALSE(Element(menu, "TutorialScreen"));
    }
    {
        SCOPED_TRACE("game");
        const nlohmann::json game = ReadDump(shots / "game.png");
        EXPECT_TRUE(Element(game, "TopBar/Help"));
        EXPECT_FALSE(Element(game, LIBRARY_TAB));
    }
    {
        SCOPED_TRACE("finished");
        const nlohmann::json finished = ReadDump(shots / "finished.png");
        const auto* title = Element(finished, "Finished/Message/Title");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->value("text", ""), "Well done!");
        EXPECT_TRUE(MiddleIsLit(shots / "finished.png")) << "the solved picture fills the middle";
    }
    {
        SCOPED_TRACE("back at the menu");
        const nlohmann::json back = ReadDump(shots / "back.png");
        EXPECT_TRUE(Element(back, LIBRARY_TAB));
        ASSERT_TRUE(Element(back, std::string(LIST) + "Cell0"));
        EXPECT_FALSE(Element(back, std::string(LIST) + "Cell0/Question")) << "finished: no placeholder";
        EXPECT_FALSE(Element(back, std::string(LIST) + "Cell0/Thumb")) << "the thumbnail waits for the reveal";
        const nlohmann::json revealed = ReadDump(shots / "revealed.png");
        EXPECT_TRUE(Element(revealed, std::string(LIST) + "Cell0/Thumb")) << "the thumbnail is back after the reveal";
        EXPECT_TRUE(Element(revealed, std::string(LIST) + "Cell0/UIParticles")) << "with the particles over it";
    }
    const std::string finished = FileSystem::ReadAllText((home / "data/game_finished").string());
    EXPECT_NE(finished.find(FIRST_ID), std::string::npos) << finished;
}

// A launch flag that does not read stops the game before any window opens, with status 2 and the reason.
TEST(WholeGameE2e, ALaunchFlagThatDoesNotReadStopsTheGameWithTheReason) {
    TempFolder folder;
    const struct {
        const char* environment;
        const char* arguments;
        const char* reason;
    } cases[] = {
        {"", "--today 20230229", "--today wants a real date"},
        {"", "--today", "--today wants a value"},
        {"", "--set TUT_COMPLETED_KEY", "--set wants KEY=VALUE"},
        {"", "--set k=99999999999", "does not fit"},
        {"", "--catalogue ftp://example.org/", "only http://, https:// and file://"},
        {"SHARDLUME_CATALOGUE=ftp://example.org/", "", "SHARDLUME_CATALOGUE: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult run = RunTool("env", "SHARDLUME_HOME=" + Quote((folder.path / "home").string()) + " " +
                                                 c.environment + " " + Quote(SHARDLUME_PATH) + " " + c.arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("usage: shardlume"), std::string::npos) << run.output;
    }
}

// Keys given with --set are saved before the game starts, and what the game itself writes during the
// run (the reminder's id) is saved with them at exit.
TEST(WholeGameE2e, KeysGivenAtLaunchAndKeysWrittenDuringTheRunAreBothSaved) {
    TempFolder folder;
    const std::string home = (folder.path / "home").string();
    const RunResult run =
        RunTool("env", "SDL_AUDIODRIVER=dummy SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                           " SHARDLUME_HOME=" + Quote(home) + " xvfb-run -a -s '-screen 0 1024x1024x24' " +
                           Quote(SHARDLUME_PATH) + " --set TUT_COMPLETED_KEY=1 --set player=Ada --frames 3");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("could not be saved"), std::string::npos) << run.output;
    const auto saved = nlohmann::json::parse(FileSystem::ReadAllText(home + "/data/settings.json"));
    EXPECT_EQ(saved["ints"].value("TUT_COMPLETED_KEY", 0), 1) << saved.dump();
    EXPECT_EQ(saved["strings"].value("player", ""), "Ada") << saved.dump();
    EXPECT_FALSE(saved["strings"].value("notification_id", "").empty()) << saved.dump();
}

// A screenshot the script asks for and cannot write fails the run, as --screenshot's does.
TEST(WholeGameE2e, AScriptShotThatCannotBeWrittenFailsTheRun) {
    TempFolder folder;
    const std::string script = "2 shot " + (folder.path / "no-such-folder/shot.png").string() + "\n3 quit\n";
    const RunResult run = Game(folder.path / "home", script, folder.path, "--set TUT_COMPLETED_KEY=1", 50);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Screenshot not written"), std::string::npos) << run.output;
    const RunResult fine =
        Game(folder.path / "home", "2 shot " + (folder.path / "shot.png").string() + "\n3 quit\n", folder.path, "", 50);
    EXPECT_EQ(fine.status, 0) << fine.output;
    EXPECT_TRUE(std::filesystem::exists(folder.path / "shot.json")) << "the UI dump beside it";
}

// A first launch from a fresh home, as `./x play` makes it: the tutorial, the menu, a picture picked
// and solved, its finished panel, next, and back at the menu with the cell revealed; then a restart
// that goes straight to the menu with that picture shown finished. Screenshots stay in whole_game_shots/local/.
TEST(WholeGameE2e, TutorialMenuPictureAndBackThenARestartStraightToTheMenu) {
    TempFolder folder;
    // Fresh for every run: a shot left by an earlier one must not stand in for a missing one.
    const std::filesystem::path shots = std::filesystem::absolute("whole_game_shots/local");
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    const std::filesystem::path home = folder.path / "home";
    // The tutorial's three pictures, each solved by the swipe its hand shows (tutorial_test's timings).
    std::string script;
    script += "120 shot " + (shots / "tutorial.png").string() + "\n";
    script += Drag(130, 100, 480, 5, 0, 80) + "320 tap Next\n";
    script += Drag(480, 270, 130, 0, 5, 140) + "760 tap Next\n";
    script += Drag(920, 480, 780, -5, -5, 84) + "1200 tap Next\n";
    script += PlayFirstPicture(1201, shots);
    const RunResult run = Game(home, script, folder.path, "");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("script: the run ended"), std::string::npos) << run.output;
    EXPECT_TRUE(Element(ReadDump(shots / "tutorial.png"), "Guide/Panel/Text")) << "a first launch opens the tutorial";
    CheckFirstPicturePlayed(shots, home);

    // Again from the same home: the menu at once, the picture finished.
    const std::string again =
        "1 wait " + std::string(LIBRARY_TAB) + "\n20 shot " + (shots / "restart.png").string() + "\n21 quit\n";
    const std::filesystem::path atExit = folder.path / "exit.json";
    const RunResult second = Game(home, again, folder.path, "--dump-ui " + Quote(atExit.string()));
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output.find("script: the run ended"), std::string::npos) << second.output;
    EXPECT_TRUE(Element(nlohmann::json::parse(FileSystem::ReadAllText(atExit.string())), LIBRARY_TAB))
        << "the run ended on the menu";
    const nlohmann::json restart = ReadDump(shots / "restart.png");
    EXPECT_FALSE(Element(restart, "TutorialScreen"));
    EXPECT_TRUE(Element(restart, std::string(LIST) + "Cell0/Thumb")) << "finished: its thumbnail";
    EXPECT_FALSE(Element(restart, std::string(LIST) + "Cell0/Question"));
}

// The same game against a catalogue server on 127.0.0.1 that is down at the start: the error dialog
// with "Retry"; the server comes back, Retry loads the menu, and the picture plays from the server.
TEST(WholeGameE2e, AServerDownAtTheStartShowsRetryAndTheGamePlaysOnceItIsBack) {
    TempFolder folder;
    const std::filesystem::path shots = std::filesystem::absolute("whole_game_shots/server");
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    std::filesystem::copy(std::filesystem::path(SHARDLUME_ASSETS) / "catalogue", folder.path / "catalogue",
                          std::filesystem::copy_options::recursive);
    CatalogueServer server(folder.path / "catalogue");
    server.Stop();
    const std::filesystem::path home = folder.path / "home";
    const std::filesystem::path errorShot = shots / "error.png", back = folder.path / "server-is-back";
    std::string script;
    script += "1 wait ErrorDialog/Action\n";
    script += "30 shot " + errorShot.string() + "\n";
    script += "31 wait-file " + back.string() + "\n";
    script += "32 tap ErrorDialog/Action\n";
    script += PlayFirstPicture(33, shots);

    RunResult run;
    std::atomic<bool> ended{false};
    std::thread game([&] {
        run = Game(home, script, folder.path, "--set TUT_COMPLETED_KEY=1 --catalogue " + Quote(server.Base()));
        ended = true;
    });
    // The dialog's shot says the game has seen the server down; then it comes back.
    const std::filesystem::path errorDump = std::filesystem::path(errorShot).replace_extension(".json");
    for (int waited = 0; waited < 60000 && !ended && !std::filesystem::exists(errorDump); waited += 20)
        std::this_thread::sleep_for(20ms);
    server.Start();
    std::ofstream(back) << "";
    game.join();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("script: the run ended"), std::string::npos) << run.output;

    const nlohmann::json error = ReadDump(errorShot);
    const auto* message = Element(error, "ErrorDialog/Message");
    ASSERT_TRUE(message) << error.dump();
    EXPECT_NE(message->value("text", "").find("Check your internet connection and try again."), std::string::npos);
    const auto* retry = Element(error, "ErrorDialog/Action/Label");
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->value("text", ""), "Retry");
    EXPECT_FALSE(Element(error, std::string(LIST) + "Cell0")) << "no list behind the dialog";
    CheckFirstPicturePlayed(shots, home);
    // The picture came from the server once it was back.
    EXPECT_GE(server.Requests("/pictures/animals/fox.svg"), 1);
    EXPECT_GE(server.Requests("/categories.json"), 1);
}

}  // namespace
