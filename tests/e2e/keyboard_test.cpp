// Keyboard play in the real game under Xvfb: the arrow keys and WASD turn the cloud as a swipe does,
// and Enter takes the finished panel's next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "run_tool.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json Dump(const fs::path& json) {
    std::ifstream in(json);
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

bool Has(const nlohmann::json& dump, const std::string& suffix, const std::string& text = "") {
    for (const auto& e : dump["elements"])
        if (e.value("path", "").ends_with(suffix) && (text.empty() || e.value("text", "") == text)) return true;
    return false;
}

// `count` presses of `key`, one every 8 frames from `frame`.
std::string Presses(int frame, const char* key, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += std::to_string(frame + 8 * i) + " key " + key + "\n";
    return s;
}

TEST(KeyboardE2e, ArrowKeysAndWasdSolveTheTutorialAndEnterGoesOn) {
    TempFolder folder;
    const fs::path home = folder.path / "home";
    // Picture one turns about the vertical axis (a horizontal swipe), picture two about the horizontal
    // one (a swipe up). More presses than needed: once solved, the cloud no longer turns.
    std::string script = Presses(130, "Right", 8) + Presses(194, "D", 6);
    script += "250 wait Next\n251 key Return\n";
    script += "420 shot " + (folder.path / "second.png").string() + "\n";
    script += Presses(430, "Up", 6) + Presses(478, "W", 6);
    script += "540 wait Next\n550 shot " + (folder.path / "solved.png").string() + "\n551 quit\n";
    const fs::path file = folder.path / "keys.txt";
    std::ofstream(file) << script;
    const RunResult run =
        RunTool("env", "SDL_AUDIODRIVER=dummy " + std::string(GAME_ASAN) +
                           " SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) + " SHARDLUME_HOME=" + Quote(home.string()) +
                           " xvfb-run -a -s '-screen 0 1024x1024x24' " + Quote(SHARDLUME_PATH) +
                           " --seed 1 --fixed-step 0.02 --frames 3000 --script " + Quote(file.string()));
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json second = Dump(folder.path / "second.json");
    EXPECT_TRUE(Has(second, "Guide/Panel/Text", "SWIPE VERTICALLY TO REVEAL THE PICTURE")) << "Enter took next";
    EXPECT_FALSE(Has(second, "Finished/Next"));
    EXPECT_TRUE(Has(Dump(folder.path / "solved.json"), "Finished/Next")) << "the keys solved the second picture";
}

}  // namespace
