// The settings panel on short and tall windows: every row can be brought into the window, the last
// one after a drag up.
#include <gtest/gtest.h>
#include <algorithm>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "run_tool.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const nlohmann::json* Element(const nlohmann::json& dump, const std::string& suffix) {
    for (const auto& e : dump["elements"])
        if (e.value("path", "").ends_with(suffix)) return &e;
    return nullptr;
}

// Whether `inner`'s box (x, y, width, height in pixels) lies wholly inside `outer`'s.
bool Inside(const nlohmann::json& inner, const nlohmann::json& outer) {
    const auto a = inner["rect"], b = outer["rect"];
    const float ax = a[0], ay = a[1], aw = a[2], ah = a[3], bx = b[0], by = b[1], bw = b[2], bh = b[3];
    return ax >= bx - 0.5f && ay >= by - 0.5f && ax + aw <= bx + bw + 0.5f && ay + ah <= by + bh + 0.5f;
}

TEST(SettingsPanelE2e, EveryRowComesIntoTheWindowOnShortAndTallScreens) {
    TempFolder folder;
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{768, 1024}, std::pair{1280, 720}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        const fs::path top = folder.path / (size + "-top.png"), end = folder.path / (size + "-end.png");
        std::string s = "1 wait BottomMenu/Settings\n2 tap BottomMenu/Settings\n50 shot " + top.string() + "\n";
        // Drags up the panel until its end, each a short swipe from the panel's lower part.
        for (int drag = 0; drag < 14; ++drag) {
            // At the panel's left margin, clear of the sliders (a drag on one moves it); a wide window shows
            // the game as a centred column of the phone's shape.
            const int column = std::min(w, h * 9 / 16);
            const int f = 60 + drag * 20, x = w / 2 - column * 45 / 100, y = h * 45 / 100;
            s += std::to_string(f) + " down " + std::to_string(x) + " " + std::to_string(y) + "\n";
            for (int i = 1; i <= 6; ++i)
                s += std::to_string(f + i) + " move " + std::to_string(x) + " " + std::to_string(y + i * h / 16) + "\n";
            s += std::to_string(f + 7) + " up " + std::to_string(x) + " " + std::to_string(y + 6 * h / 16) + "\n";
        }
        s += "380 shot " + end.string() + "\n381 quit\n";
        const fs::path script = folder.path / (size + ".txt");
        std::ofstream(script) << s;
        const RunResult run = RunTool("env", "SDL_AUDIODRIVER=dummy " + std::string(GAME_ASAN) +
                                                 " SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                                                 " SHARDLUME_HOME=" + Quote((folder.path / ("home-" + size)).string()) +
                                                 " xvfb-run -a -s '-screen 0 1920x1200x24' " + Quote(SHARDLUME_PATH) +
                                                 " --set TUT_COMPLETED_KEY=1 --fixed-step 0.02 --frames 2000 --size " +
                                                 size + " --script " + Quote(script.string()));
        ASSERT_EQ(run.status, 0) << run.output;
        std::ifstream topIn(fs::path(top).replace_extension(".json")), endIn(fs::path(end).replace_extension(".json"));
        const nlohmann::json first = nlohmann::json::parse(topIn, nullptr, false);
        const nlohmann::json last = nlohmann::json::parse(endIn, nullptr, false);
        const auto* panel = Element(first, "PnlSettings/Panel");
        const auto* music = Element(first, "Panel/Rows/Music/Switch");
        ASSERT_TRUE(panel && music);
        EXPECT_TRUE(Inside(*music, *panel)) << "the first row at the start";
        const auto* window = Element(first, "MainMenu");
        ASSERT_TRUE(window);
        EXPECT_TRUE(Inside(*panel, *window)) << "the panel within the window";
        const auto* contact = Element(last, "Panel/Rows/Contact");
        const auto* panelAtEnd = Element(last, "PnlSettings/Panel");
        ASSERT_TRUE(contact && panelAtEnd) << "the last row on screen after the drags";
        EXPECT_TRUE(Inside(*contact, *panelAtEnd)) << "the last row wholly in view";
    }
}

}  // namespace
