#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/core/file_system.h"
#include "platform/image/image_decoder.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

// Runs the game under Xvfb on a demo picture in tutorial 0's start (a horizontal swipe solves it),
// with a scripted swipe, and returns the screenshot after `frames` frames.
Texture Play(const TempFolder& folder, int frames, bool tapAfterSolving = false) {
    std::string script = "5 down 100 480\n";
    for (int i = 1; i <= 80; ++i) script += std::to_string(5 + i) + " move " + std::to_string(100 + 5 * i) + " 480\n";
    script += "86 up 500 480\n";
    if (tapAfterSolving) script += "210 down 270 480\n212 up 270 480\n";
    const auto scriptPath = folder.Write("swipe.txt", script);
    const std::string shot =
        (folder.path / ("frame-" + std::to_string(frames) + (tapAfterSolving ? "-tap" : "") + ".png")).string();
    const RunResult run = RunTool(
        "xvfb-run", std::string("-a -s '-screen 0 1024x1024x24' ") + Quote(SHARDLUME_PATH) + " --puzzle " +
                        Quote(std::string(SHARDLUME_ASSETS) + "/pictures/sunset.svg") +
                        " --tutorial-index 0 --seed 1 --fixed-step 0.02 --script " + Quote(scriptPath.string()) +
                        " --frames " + std::to_string(frames) + " --screenshot " + Quote(shot));
    EXPECT_EQ(run.status, 0) << run.output;
    Texture image;
    std::string error;
    EXPECT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(shot), image, error)) << error;
    return image;
}

// Share of sampled pixels in the picture's area that show the background.
double BackgroundShare(const Texture& image) {
    int background = 0, samples = 0;
    for (int y = 230; y < 730; y += 10) {
        for (int x = 80; x < 460; x += 10) {
            const uint8_t* p = image.Pixel(x, y);
            background += p[0] < 24 && p[1] < 27 && p[2] < 35 && p[0] > 16;
            ++samples;
        }
    }
    return static_cast<double>(background) / samples;
}

TEST(PlayTest, AScriptedSwipeSolvesADemoPicture) {
    TempFolder folder;
    const Texture scattered = Play(folder, 20);
    const Texture solved = Play(folder, 200);
    ASSERT_EQ(solved.width, 540);
    ASSERT_EQ(solved.height, 960);
    // Turned 115 degrees, the cloud leaves gaps; solved, the flat picture covers its area.
    EXPECT_GT(BackgroundShare(scattered), 0.1);
    EXPECT_EQ(BackgroundShare(solved), 0.0);
    // A tap after the reveal opens the next picture (here the same one), scattered again.
    const Texture next = Play(folder, 240, true);
    EXPECT_GT(BackgroundShare(next), 0.1);
}

// The first frame is framed for the window the game really has (here a wide one), not for a
// default size: from the very first frame, the picture's height fills the window's but for the margin.
TEST(PlayTest, TheFirstScreenIsFramedForItsWindow) {
    TempFolder folder;
    const std::string shot = (folder.path / "wide.png").string();
    const RunResult run =
        RunTool("xvfb-run", std::string("-a -s '-screen 0 1024x1024x24' ") + Quote(SHARDLUME_PATH) + " --puzzle " +
                                Quote(std::string(SHARDLUME_ASSETS) + "/pictures/sunset.svg") +
                                " --tutorial-index 3 --fixed-step 0.02 --size 400x240 --frames 2 --screenshot-frame 1" +
                                " --screenshot " + Quote(shot));
    ASSERT_EQ(run.status, 0) << run.output;
    Texture image;
    std::string error;
    ASSERT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(shot), image, error)) << error;
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 240);
    int top = image.height, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.Pixel(x, y);
            if (std::abs(p[0] - 20) + std::abs(p[1] - 23) + std::abs(p[2] - 31) > 12) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // 240 / 1.25 = 192 rows; framed for a portrait screen it would be about 140.
    EXPECT_NEAR(bottom - top + 1, 192, 6);
}

// A screenshot that cannot be taken stops the game at once with the reason, before any window.
// Started from another folder with no SHARDLUME_ASSETS (a desktop launcher, a link handler), the game
// finds its assets from its own place and opens the menu, whose screenshot shows its sprites.
TEST(PlayTest, TheGameRunsFromAnyFolder) {
    TempFolder folder;
    const std::string shot = (folder.path / "menu.png").string();
    const RunResult run = RunTool(
        "sh", "-c " + Quote("cd " + Quote(folder.path.string()) + " && env -u SHARDLUME_ASSETS SDL_AUDIODRIVER=dummy " +
                            "SHARDLUME_HOME=" + Quote((folder.path / "home").string()) +
                            " xvfb-run -a -s '-screen 0 1024x1024x24' " + Quote(SHARDLUME_PATH) +
                            " --set TUT_COMPLETED_KEY=1 --frames 60 --screenshot " + Quote(shot)));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("cannot open"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[info]"), std::string::npos) << run.output;
    Texture image;
    std::string error;
    ASSERT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(shot), image, error)) << error;
    EXPECT_GT(image.width, 0);
}

TEST(PlayTest, ScreenshotFlagsThatCannotWorkStopTheGame) {
    TempFolder folder;
    const std::string picture = " --puzzle " + Quote(std::string(SHARDLUME_ASSETS) + "/pictures/sunset.svg");
    struct Case {
        std::string flags;
        const char* message;
    };
    const Case cases[] = {
        {"--frames 5 --screenshot-frame 9 --screenshot " + Quote((folder.path / "late.png").string()),
         "--screenshot-frame 9 lies beyond --frames 5"},
        {"--frames 5 --screenshot " + Quote((folder.path / "missing" / "shot.png").string()), "no folder"},
        {"--frames 5 --screenshot " + Quote(folder.path.string()), "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const RunResult run = RunTool(SHARDLUME_PATH, c.flags + picture);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace
