#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "platform/core/file_system.h"
#include "platform/image/image_decoder.h"
#include "run_tool.h"
#include "temp_folder.h"
#include "ui_dump_reading.h"

namespace {

const auto Element = DumpElement;

// A drag of `n` frames from (x, y), (dx, dy) pixels a frame, then the release.
void Drag(std::string& script, int frame, int x, int y, int dx, int dy, int n) {
    script += std::to_string(frame) + " down " + std::to_string(x) + " " + std::to_string(y) + "\n";
    for (int i = 1; i <= n; ++i)
        script +=
            std::to_string(frame + i) + " move " + std::to_string(x + dx * i) + " " + std::to_string(y + dy * i) + "\n";
    script +=
        std::to_string(frame + n + 1) + " up " + std::to_string(x + dx * n) + " " + std::to_string(y + dy * n) + "\n";
}

struct Launch {
    int status = -1;
    std::string output;
    nlohmann::json dump;
};

// A plain launch (as `./x play` makes it) from a fresh home, stopped at `frames` with a screenshot.
Launch PlainLaunch(const TempFolder& folder, const std::string& name, const std::string& script, int frames,
                   const std::string& shot) {
    const std::string home = (folder.path / ("home-" + name)).string();
    const std::string dumpPath = (folder.path / (name + ".json")).string();
    const auto scriptPath = folder.path / "script.txt";
    std::ofstream(scriptPath) << script;
    const RunResult run = RunTool(
        "env", "SDL_AUDIODRIVER=dummy SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) + " SHARDLUME_HOME=" + Quote(home) +
                   " xvfb-run -a -s '-screen 0 1024x1024x24' " + Quote(SHARDLUME_PATH) +
                   " --seed 1 --fixed-step 0.02 --script " + Quote(scriptPath.string()) + " --frames " +
                   std::to_string(frames) + " --screenshot " + Quote(shot) + " --dump-ui " + Quote(dumpPath));
    Launch launch{run.status, run.output, {}};
    if (std::ifstream in(dumpPath); in) launch.dump = nlohmann::json::parse(in, nullptr, false);
    return launch;
}

// A first launch under Xvfb plays the three tutorial pictures, each solved by the swipe its hand
// shows, then stores the key and opens the demo pictures. The screenshots stay in tutorial_shots/.
TEST(TutorialE2e, AFirstLaunchPlaysTheThreePicturesAndStoresTheKey) {
    TempFolder folder;
    std::string script;
    // Script positions have their origin at the bottom left.
    Drag(script, 130, 100, 480, 5, 0, 80);  // right
    script += "320 tap Next\n";
    Drag(script, 480, 270, 130, 0, 5, 140);  // up
    script += "760 tap Next\n";
    Drag(script, 920, 480, 780, -5, -5, 84);  // down and left
    script += "1200 tap Next\n";
    const std::filesystem::path shots = std::filesystem::absolute("tutorial_shots");
    std::filesystem::create_directories(shots);

    struct Stop {
        const char* name;
        int frame;
        const char* guide;  // the guide text on screen, or none for the finished panel
        const char* hand;
    };
    const Stop stops[] = {
        {"guide_horizontal", 120, "SWIPE HORIZONTALLY TO REVEAL THE PICTURE", "Guide/Hands/Horizontal"},
        {"guide_vertical", 470, "SWIPE VERTICALLY TO REVEAL THE PICTURE", "Guide/Hands/Vertical"},
        {"guide_diagonal", 910, "SWIPE DIAGONALLY TO REVEAL THE PICTURE", "Guide/Hands/Diagonal"},
        {"finished", 1180, nullptr, nullptr},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.name);
        const std::string shot = (shots / (std::string(s.name) + ".png")).string();
        const Launch run = PlainLaunch(folder, s.name, script, s.frame, shot);
        ASSERT_EQ(run.status, 0) << run.output;
        if (s.guide) {
            const auto* text = Element(run.dump, "Guide/Panel/Text");
            ASSERT_TRUE(text);
            EXPECT_EQ(text->value("text", ""), s.guide);
            EXPECT_TRUE(Element(run.dump, s.hand)) << "the hand is not on screen";
            EXPECT_FALSE(Element(run.dump, "Finished/Next"));
        } else {
            const auto* next = Element(run.dump, "Finished/Next");
            ASSERT_TRUE(next);
            EXPECT_TRUE(next->value("interactive", false));
            EXPECT_FALSE(Element(run.dump, "Guide/Panel/Text"));
            // The solved picture fills the middle of the screen.
            Texture image;
            std::string error;
            ASSERT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(shot), image, error)) << error;
            const uint8_t* middle = image.Pixel(image.width / 2, image.height / 2);
            EXPECT_FALSE(middle[0] < 30 && middle[1] < 30 && middle[2] < 40) << "no picture in the middle";
        }
        // Nothing is stored before the last next.
        const std::string settings = (folder.path / ("home-" + std::string(s.name)) / "data/settings.json").string();
        if (FileSystem::Exists(settings)) {
            EXPECT_EQ(FileSystem::ReadAllText(settings).find("TUT_COMPLETED_KEY"), std::string::npos);
        }
    }

    // To the end: the key is in the settings store and the demo pictures are open.
    const Launch end = PlainLaunch(folder, "end", script, 1320, (shots / "after.png").string());
    ASSERT_EQ(end.status, 0) << end.output;
    const auto settings =
        nlohmann::json::parse(FileSystem::ReadAllText((folder.path / "home-end/data/settings.json").string()));
    EXPECT_EQ(settings["ints"].value("TUT_COMPLETED_KEY", 0), 1) << settings.dump();
    EXPECT_FALSE(Element(end.dump, "TutorialScreen"));

    // The next plain launch from that home goes straight to the demo pictures.
    const std::string again = (folder.path / "again.json").string();
    const RunResult second = RunTool("env", "SDL_AUDIODRIVER=dummy SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                                                " SHARDLUME_HOME=" + Quote((folder.path / "home-end").string()) +
                                                " xvfb-run -a -s '-screen 0 1024x1024x24' " + Quote(SHARDLUME_PATH) +
                                                " --fixed-step 0.02 --frames 60 --dump-ui " + Quote(again));
    ASSERT_EQ(second.status, 0) << second.output;
    std::ifstream in(again);
    EXPECT_EQ(nlohmann::json::parse(in).dump().find("TutorialScreen"), std::string::npos);
}

// The committed flat pictures are what tools/make_tutorial_pictures.sh renders from the pieces now:
// a picture changed without its thumbnail would end on another picture than the one solved.
TEST(TutorialE2e, TheThumbnailsAreRenderedFromTheirPictures) {
    TempFolder folder;
    const auto layout =
        nlohmann::json::parse(FileSystem::ReadAllText(std::string(SHARDLUME_ASSETS) + "/ui/tutorial_screen.json"));
    const auto& svgs = layout["values"]["tutorialSVGAssets"];
    const auto& thumbs = layout["values"]["tutorialThumbs"];
    ASSERT_EQ(svgs.size(), 3u);
    for (size_t i = 0; i < svgs.size(); ++i) {
        const std::string svg = std::string(SHARDLUME_ASSETS) + "/" + svgs[i].get<std::string>();
        const std::string out = (folder.path / ("thumb" + std::to_string(i) + ".png")).string();
        const RunResult run =
            RunTool(SHARDLUME_SVG_PATH, "render " + Quote(svg) + " -o " + Quote(out) + " --width 512");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(FileSystem::ReadAllBytes(out) ==
                    FileSystem::ReadAllBytes(std::string(SHARDLUME_ASSETS) + "/" + thumbs[i].get<std::string>()))
            << thumbs[i] << " is not the render of " << svgs[i] << ": run tools/make_tutorial_pictures.sh";
    }
}

}  // namespace
