#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/file_system.h"
#include "platform/image/image_decoder.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

// The real game with the desktop's sample networks: a rewarded video is asked for as soon as one is
// ready, and the screenshot catches it mid-play. Every launch also schedules the reminder.
TEST(SampleVideoTest, TheOverlayShowsItsCountdownOverTheGameAndTheLaunchSchedulesTheReminder) {
    TempFolder folder;
    const std::string shot = (folder.path / "video.png").string(), dump = (folder.path / "video.json").string();
    const RunResult run = RunTool("env", "SHARDLUME_HOME=" + Quote(folder.path.string()) +
                                             " SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                                             " xvfb-run -a -s '-screen 0 1024x1024x24' " + Quote(SHARDLUME_PATH) +
                                             " --sample-video --fixed-step 0.02 --frames 150 --screenshot " +
                                             Quote(shot) + " --dump-ui " + Quote(dump));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("sample video: playing a chartboost video"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Social kit: app activation reported"), std::string::npos) << run.output;
    const auto reminder =
        nlohmann::json::parse(FileSystem::ReadAllText((folder.path / "data" / "daily_reminder.json").string()));
    EXPECT_EQ(reminder["hour"], 19);

    const auto ui = nlohmann::json::parse(FileSystem::ReadAllText(dump));
    std::string countdown, badge;
    nlohmann::json clip;
    for (const auto& e : ui["elements"]) {
        if (e["path"] == "SampleVideo/Countdown") countdown = e.value("text", "");
        if (e["path"] == "SampleVideo/Badge") badge = e.value("text", "");
        if (e["path"] == "SampleVideo/Clip") clip = e["rect"];
    }
    // 0.8 s to load, then 2.2 s of a 6 s clip played at frame 150.
    EXPECT_EQ(countdown, "Reward in 4 s");
    EXPECT_NE(badge.find("SAMPLE VIDEO"), std::string::npos);

    Texture image;
    std::string error;
    ASSERT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(shot), image, error)) << error;
    // The clip's panel (#1f2747) fills its box around the moving shapes; outside it the backdrop (#0b0d18).
    ASSERT_TRUE(clip.is_array());
    int panel = 0, total = 0;
    const int x0 = clip[0].get<float>(), w = clip[2].get<float>();
    const int top = image.height - static_cast<int>(clip[1].get<float>() + clip[3].get<float>());
    for (int y = top + 10; y < top + clip[3].get<int>() - 10; y += 4) {
        for (int x = x0 + 10; x < x0 + w - 10; x += 4, ++total) {
            const uint8_t* p = image.Pixel(x, y);
            if (std::abs(p[0] - 0x1f) < 6 && std::abs(p[1] - 0x27) < 6 && std::abs(p[2] - 0x47) < 6) ++panel;
        }
    }
    EXPECT_GT(panel, total / 2);
    EXPECT_LT(panel, total) << "the clip's shapes are drawn on it";
    const uint8_t* corner = image.Pixel(5, 5);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 3 * 40) << "the backdrop covers the game";
}

}  // namespace
