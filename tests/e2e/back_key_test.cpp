/*
 * Runs the built game under a virtual display with a script of timed steps, then judges the run by
 * its log and by the JSON dumps found beside the screenshots. One run covers the whole path of the
 * Escape key, so each step relies on the screen the step before it left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "run_tool.h"
#include "temp_folder.h"

namespace {

constexpr const char* LIBRARY_TAB = "MainMenu/PnlBottom/BottomMenu/Library";
constexpr const char* SETTINGS_TAB = "MainMenu/PnlBottom/BottomMenu/Settings";

// Matches the end of the path, so callers need not know its root, and gives null if nothing
// matches. The pointer leads into the dump, which must outlive it.
const nlohmann::json* Element(const nlohmann::json& dump, const std::string& suffix) {
    for (const auto& e : dump["elements"])
        if (const std::string path = e.value("path", ""); path.ends_with(suffix)) return &e;
    return nullptr;
}

// A missing file gives a null value and broken text a discarded one. Element throws on either, so
// a lost dump fails the test instead of passing a check that something is absent.
nlohmann::json ReadDump(const std::filesystem::path& png) {
    std::ifstream in(std::filesystem::path(png).replace_extension(".json"));
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

// Escape in the real game under Xvfb, as the script's key step presses it: out of a picture to the
// menu, from the settings tab to the library, then the question whether to quit, and Quit ends the
// game before its frames run out.
TEST(BackKeyE2e, EscapeLeavesThePictureAndTheSettingsTabThenQuitEndsTheGame) {
    TempFolder folder;
    // Each script line starts with its frame: shot(50, "menu") gives "50 shot", then the path of
    // menu.png in the folder.
    const auto shot = [&](int frame, const char* name) {
        return std::to_string(frame) + " shot " + (folder.path / (std::string(name) + ".png")).string() + "\n";
    };
    std::string script;
    script += std::string("1 wait ") + LIBRARY_TAB + "\n";
    script += "20 tap MainMenu/List/Content/Cell0\n";
    script += "21 wait TopBar/Help\n";
    script += "30 key Escape\n";
    script += std::string("31 wait ") + LIBRARY_TAB + "\n";
    script += shot(50, "menu");
    script += std::string("51 tap ") + SETTINGS_TAB + "\n";
    script += "70 key Escape\n";
    script += shot(90, "library");
    script += "91 key Escape\n";
    script += shot(120, "quit");
    // With the question up, Escape cancels it; the one at 151 brings it back so that Quit can be
    // tapped.
    script += "121 key Escape\n";
    script += shot(150, "cancelled");
    script += "151 key Escape\n";
    script += "180 tap QuitDialog/Quit\n";
    // Lies after the tap on Quit at 180, so this picture exists only if the game ran on.
    script += shot(300, "never");
    const auto scriptPath = folder.Write("script.txt", script);
    const RunResult run = RunTool(
        "env", "SDL_AUDIODRIVER=dummy SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                   " SHARDLUME_HOME=" + Quote((folder.path / "home").string()) +
                   " xvfb-run -a -s '-screen 0 1024x1024x24' " + Quote(SHARDLUME_PATH) +
                   " --set TUT_COMPLETED_KEY=1 --seed 1 --fixed-step 0.02 --today 20270105 --frames 3000 --script " +
                   Quote(scriptPath.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    // This message must be absent: the game has to end by quitting, well before its 3000 frames
    // are used up.
    EXPECT_EQ(run.output.find("script: the run ended"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the game: quit at frame"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(folder.path / "never.png")) << "the game ended at Quit";

    const nlohmann::json menu = ReadDump(folder.path / "menu.png");
    EXPECT_TRUE(Element(menu, LIBRARY_TAB)) << "back at the menu";
    EXPECT_FALSE(Element(menu, "TopBar/Help"));

    const nlohmann::json library = ReadDump(folder.path / "library.png");
    EXPECT_TRUE(Element(library, std::string(LIBRARY_TAB) + "/Highlight")) << "the library tab is marked";
    // The mark must have moved, not just appeared: the library tab has it and the settings tab no
    // longer does.
    EXPECT_FALSE(Element(library, std::string(SETTINGS_TAB) + "/Highlight"));
    EXPECT_FALSE(Element(library, "QuitDialog"));

    const nlohmann::json quit = ReadDump(folder.path / "quit.png");
    const auto* question = Element(quit, "QuitDialog/Message");
    ASSERT_TRUE(question) << "the question is up";
    EXPECT_EQ(question->value("text", ""), "Quit Shardlume?");
    EXPECT_TRUE(Element(quit, "QuitDialog/Cancel"));
    // The dump is a temporary, which is fine here because the pointer is only tested for null
    // within the same expression.
    EXPECT_FALSE(Element(ReadDump(folder.path / "cancelled.png"), "QuitDialog")) << "Escape took it away";
}

}  // namespace
