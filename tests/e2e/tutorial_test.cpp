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

namespace {

const nlohmann::json* Element(const nlohmann::json& dump, const std::string& suffix) {
    for (const auto& e : dump["elements"])
        if (const std::string path = e.value("path", "");
            path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return &e;
    return nullptr;
}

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

// A first launch from a fresh home running a script that takes its own shots and quits.
RunResult ScriptedLaunch(const TempFolder& folder, const std::string& name, const std::string& script) {
    const auto scriptPath = folder.path / (name + ".txt");
    std::ofstream(scriptPath) << script;
    return RunTool("env", "SDL_AUDIODRIVER=dummy SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                              " SHARDLUME_HOME=" + Quote((folder.path / ("home-" + name)).string()) +
                              " xvfb-run -a -s '-screen 0 1024x1024x24' " + Quote(SHARDLUME_PATH) +
                              " --seed 1 --fixed-step 0.02 --frames 2500 --script " + Quote(scriptPath.string()));
}

// A dump written by a shot; none (a shot the run never got to) has no elements.
nlohmann::json ReadDump(const std::filesystem::path& path) {
    std::ifstream in(path);
    nlohmann::json dump = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    return dump.is_object() && dump.contains("elements") ? dump : nlohmann::json{{"elements", nlohmann::json::array()}};
}

glm::vec2 BoxCentre(const nlohmann::json& element) {
    const auto& r = element["rect"];
    return {r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
}

// A steady swipe through the middle of the window along `direction` (pixels, y up, as the script's
// are), reaching to a tenth of the window from its sides, 5 pixels a frame along its longer axis.
// Gives the frame of the release.
int SwipeAlong(std::string& script, int frame, glm::vec2 window, glm::vec2 direction) {
    const glm::vec2 u = glm::normalize(direction);
    float length = 1e9f;
    for (int i = 0; i < 2; ++i)
        if (std::abs(u[i]) > 1e-3f) length = std::min(length, 0.8f * window[i] / std::abs(u[i]));
    const int steps = static_cast<int>(std::ceil(length * std::max(std::abs(u.x), std::abs(u.y)) / 5));
    const glm::vec2 from = window * 0.5f - u * (length / 2), step = u * (length / static_cast<float>(steps));
    const auto at = [&](int i) {
        const glm::vec2 p = from + step * static_cast<float>(i);
        return std::to_string(static_cast<int>(std::lround(p.x))) + " " +
               std::to_string(static_cast<int>(std::lround(p.y)));
    };
    script += std::to_string(frame) + " down " + at(0) + "\n";
    for (int i = 1; i <= steps; ++i) script += std::to_string(frame + i) + " move " + at(i) + "\n";
    script += std::to_string(frame + steps + 1) + " up " + at(steps) + "\n";
    return frame + steps + 1;
}

// The hand is the guide: a player who swipes the way it moves solves each picture, with no other
// knowledge. Its way is read from where it stands on screen at three moments of its loop, one run
// per picture; each run plays the pictures before with the swipes their hands showed, so that a
// run only gets to its hand when those swipes solved their pictures. A last run ends the tutorial.
TEST(TutorialE2e, SwipingTheWayTheHandMovesSolvesEachPicture) {
    TempFolder folder;
    const std::filesystem::path shots = std::filesystem::absolute("tutorial_shots");
    std::filesystem::create_directories(shots);
    const char* hands[] = {"Guide/Hands/Horizontal", "Guide/Hands/Vertical", "Guide/Hands/Diagonal"};
    std::vector<glm::vec2> ways;
    glm::vec2 window(0);
    for (int picture = 0; picture <= 3; ++picture) {
        SCOPED_TRACE("run up to picture " + std::to_string(picture));
        const std::string run = "hand" + std::to_string(picture);
        std::string script;
        // A shot's picture and dump, named by the run; an older one from an earlier test is gone first.
        const auto shot = [&](int at, const std::string& what) {
            const std::filesystem::path png = shots / (run + "_" + what + ".png");
            std::filesystem::remove(png);
            std::filesystem::remove(std::filesystem::path(png).replace_extension(".json"));
            script += std::to_string(at) + " shot " + png.string() + "\n";
            return std::filesystem::path(png).replace_extension(".json");
        };
        std::vector<std::filesystem::path> solved, moments;
        int frame = 100;  // the first hand is on screen by then
        for (int done = 0; done < picture; ++done) {
            // The wait holds the script until the finished panel's next button can be tapped.
            frame = SwipeAlong(script, frame + 40, window, ways[done]) + 1;
            script += std::to_string(frame) + " wait Next\n";
            solved.push_back(shot(frame + 1, "solved" + std::to_string(done)));
            script += std::to_string(frame + 2) + " tap Next\n";
            frame += 2 + 150;  // the next picture loaded and its hand started
        }
        if (picture < 3)
            for (int moment = 0; moment < 3; ++moment)
                moments.push_back(shot(frame + 10 * moment, "moment" + std::to_string(moment)));
        script += std::to_string(frame + 21) + " quit\n";
        const RunResult result = ScriptedLaunch(folder, run, script);
        ASSERT_EQ(result.status, 0) << result.output;
        for (int done = 0; done < picture; ++done) {
            const nlohmann::json dump = ReadDump(solved[done]);
            const auto* next = Element(dump, "Finished/Next");
            ASSERT_TRUE(next && next->value("interactive", false))
                << "picture " << done << " was not solved by a swipe the way its hand moves\n"
                << result.output;
        }
        if (picture == 3) break;

        std::vector<glm::vec2> at;
        for (const std::filesystem::path& moment : moments) {
            const nlohmann::json dump = ReadDump(moment);
            const auto* hand = Element(dump, hands[picture]);
            ASSERT_TRUE(hand) << "the hand of picture " << picture << " is not on screen\n" << result.output;
            const auto* root = Element(dump, "TutorialScreen");
            ASSERT_TRUE(root);
            window = {(*root)["rect"][2].get<float>(), (*root)["rect"][3].get<float>()};
            at.push_back(BoxCentre(*hand));
        }
        // The loop jumps back from its end to its start at most once in the two steps, and that
        // jump is the longer one.
        const glm::vec2 a = at[1] - at[0], b = at[2] - at[1];
        const glm::vec2 way = glm::length(a) < glm::length(b) ? a : b;
        ASSERT_GT(glm::length(way), 10.0f) << "the hand of picture " << picture << " stands still";
        ways.push_back(way);
    }
    // The three pictures, as every hand shows them: right, up, down and to the left.
    ASSERT_EQ(ways.size(), 3u);
    EXPECT_GT(ways[0].x, 0);
    EXPECT_GT(ways[1].y, 0);
    EXPECT_LT(ways[2].x, 0);
    EXPECT_LT(ways[2].y, 0);
    const auto settings = nlohmann::json::parse(
        FileSystem::ReadAllText((folder.path / "home-hand3/data/settings.json").string()), nullptr, false);
    EXPECT_EQ(settings["ints"].value("TUT_COMPLETED_KEY", 0), 1) << "the last next did not end the tutorial";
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
