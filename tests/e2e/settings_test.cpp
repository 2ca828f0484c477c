/*
 * Drives the real game under a virtual display with scripts of frame-numbered taps, then judges
 * each launch by its exit status, its UI dump, its screenshot and the settings it stored.
 * RunGallery performs a launch and gathers the results, Element picks an entry of the dump by
 * path, and MeanColour reduces that entry's box in the screenshot to one colour. A test's launches
 * share state only through the home folder inside its TempFolder, which is how the kill test
 * carries a setting from one process to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/file_system.h"
#include "platform/image/image_decoder.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

// Element returns pointers into dump, so a Shot must stay alive as long as they are used.
struct Shot {
    RunResult run;
    Texture shot;
    nlohmann::json dump;
};

// Calling this twice with one folder reuses its home, so the second launch sees what the first
// stored. The frame count has to leave time after the last tap: at 0.02 s a frame, a tap at frame
// 50 of 80 leaves 0.6 s.
Shot RunGallery(const TempFolder& folder, const std::string& script, int frames) {
    const auto scriptPath = folder.Write("script.txt", script);
    const std::string shot = (folder.path / "shot.png").string(), dump = (folder.path / "ui.json").string();
    Shot g;
    g.run = RunTool("env", "SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) + " SHARDLUME_HOME=" +
                               Quote((folder.path / "home").string()) + " xvfb-run -a -s '-screen 0 1024x1024x24' " +
                               Quote(SHARDLUME_PATH) + " --ui-gallery --fixed-step 0.02 --frames " +
                               std::to_string(frames) + " --script " + Quote(scriptPath.string()) + " --screenshot " +
                               Quote(shot) + " --dump-ui " + Quote(dump));
    std::string error;
    // EXPECT, because ASSERT cannot be used in a function that returns a value; callers check the
    // exit status afterwards.
    EXPECT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(shot), g.shot, error)) << error << g.run.output;
    g.dump = nlohmann::json::parse(FileSystem::ReadAllText(dump));
    return g;
}

// Matches the whole path, unlike the script's taps, which get by with its tail. Gives null when no
// element has it.
const nlohmann::json* Element(const nlohmann::json& dump, const std::string& path) {
    for (const auto& e : dump["elements"]) {
        if (e["path"] == path) return &e;
    }
    return nullptr;
}

// The mean colour of an element's box in the screenshot (the dump's box has its origin bottom left).
glm::vec3 MeanColour(const Texture& shot, const nlohmann::json& element) {
    const auto& r = element["rect"];
    const int x0 = static_cast<int>(r[0].get<float>()), w = static_cast<int>(r[2].get<float>());
    const int h = static_cast<int>(r[3].get<float>());
    // Flips to the image's top-down rows: in a 1024-pixel-high image, a box with y 100 and height
    // 40 starts at row 1024 - 100 - 40 = 884.
    const int y0 = shot.height - static_cast<int>(r[1].get<float>()) - h;
    glm::vec3 sum(0);
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const uint8_t* p = shot.Pixel(x, y);
            sum += glm::vec3(p[0], p[1], p[2]);
        }
    }
    // The box must cover at least one whole pixel, or this divides by zero.
    return sum / static_cast<float>(w * h);
}

// From the gallery into the settings screen, flip a switch, and read the screen and the store.
TEST(SettingsE2eTest, TheGalleryOpensTheSettingsWhereASwitchFlipsAndIsStored) {
    TempFolder folder;
    const Shot g = RunGallery(folder, "5 tap Settings\n50 tap Promotion/Switch\n", 80);
    ASSERT_EQ(g.run.status, 0) << g.run.output;
    const nlohmann::json* title = Element(g.dump, "SettingsScreen/Title");
    ASSERT_TRUE(title) << g.dump.dump();
    EXPECT_EQ((*title)["text"], "Settings");
    EXPECT_FALSE(Element(g.dump, "Gallery/Title")) << "the gallery is gone";
    const nlohmann::json* label = Element(g.dump, "SettingsScreen/Panel/Rows/Promotion/Label");
    ASSERT_TRUE(label);
    EXPECT_EQ((*label)["text"], "News and offers");
    const nlohmann::json* cover = Element(g.dump, "SettingsScreen/Cover");
    // A faded cover may be missing from the dump or still listed at zero opacity; both pass.
    EXPECT_TRUE(!cover || (*cover)["opacity"] == 0) << "the cover has faded out";

    // Off is grey, on is green.
    const glm::vec3 off = MeanColour(g.shot, *Element(g.dump, "SettingsScreen/Panel/Rows/Promotion/Switch"));
    // Nothing has touched the music switch, so it serves as the "on" reference.
    const glm::vec3 on = MeanColour(g.shot, *Element(g.dump, "SettingsScreen/Panel/Rows/Music/Switch"));
    // Compares channels rather than exact colours, since the mean takes in everything drawn in the
    // box. Grey has near-equal channels: (150, 150, 150) gives 150 < 190, which counts as off.
    EXPECT_GT(on.g, on.r + 40) << "the music switch shows on";
    EXPECT_LT(off.g, off.r + 40) << "the promotion switch shows off";

    const std::string settings = FileSystem::ReadAllText((folder.path / "home/data/settings.json").string());
    const nlohmann::json stored = nlohmann::json::parse(settings);
    EXPECT_NE(settings.find("setting_enable_promotion"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("setting_enable_music"), std::string::npos) << "only the flipped switch is written";
}

// A phone's system ends a backgrounded app with SIGKILL: no exit code runs. The switch flipped before
// the kill is still flipped at the next launch.
TEST(SettingsE2eTest, ASwitchFlippedBeforeTheGameIsKilledStaysFlipped) {
    TempFolder folder;
    const std::string flipped = (folder.path / "flipped.png").string();
    // Nothing creates the awaited file, so the game is held there, still running, until it is
    // killed.
    const auto script = folder.Write("flip.txt", "5 tap Settings\n50 tap Promotion/Switch\n60 shot " + flipped +
                                                     "\n61 wait-file " + (folder.path / "never").string() + "\n");
    // The shell starts the game itself so that $! is the game's own process, not the xvfb-run
    // wrapper. The dump beside the screenshot signals that the flip is done; the loop polls for it
    // for about 60 s (600 times 0.1 s) and then kills regardless.
    const auto shell = folder.Write(
        "kill.sh", "set -u\n" + Quote(SHARDLUME_PATH) + " --ui-gallery --fixed-step 0.02 --frames 1000000 --script " +
                       Quote(script.string()) + " >" + Quote((folder.path / "first.log").string()) +
                       " 2>&1 &\ngame=$!\nfor i in $(seq 600); do [ -e " +
                       Quote((folder.path / "flipped.json").string()) +
                       " ] && break; sleep 0.1; done\nkill -9 $game\nwait $game\necho $? >" +
                       Quote((folder.path / "first.status").string()) + "\n");
    const RunResult killed = RunTool("env", "SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                                                " SHARDLUME_HOME=" + Quote((folder.path / "home").string()) +
                                                " xvfb-run -a -s '-screen 0 1024x1024x24' sh " + Quote(shell.string()));
    // This is the shell script's status, not the game's, which goes to first.status.
    ASSERT_EQ(killed.status, 0) << killed.output;
    ASSERT_TRUE(FileSystem::Exists((folder.path / "flipped.json").string()))
        << FileSystem::ReadAllText((folder.path / "first.log").string());
    // A shell reports death by a signal as 128 plus its number: 128 + 9 = 137. A game that had
    // ended by itself would leave another value.
    EXPECT_EQ(FileSystem::ReadAllText((folder.path / "first.status").string()), "137\n") << "killed by SIGKILL";

    // Same folder, hence same home; this script only opens the screen, so an "off" switch must
    // come from the store.
    const Shot g = RunGallery(folder, "5 tap Settings\n", 40);
    ASSERT_EQ(g.run.status, 0) << g.run.output;
    const nlohmann::json* promotion = Element(g.dump, "SettingsScreen/Panel/Rows/Promotion/Switch");
    const nlohmann::json* music = Element(g.dump, "SettingsScreen/Panel/Rows/Music/Switch");
    ASSERT_TRUE(promotion && music) << g.dump.dump();
    EXPECT_GT(MeanColour(g.shot, *music).g, MeanColour(g.shot, *music).r + 40) << "the music switch shows on";
    EXPECT_LT(MeanColour(g.shot, *promotion).g, MeanColour(g.shot, *promotion).r + 40)
        << "the promotion switch shows off after the kill";
}

// The dialog opens inside the gallery, so its paths stay under Gallery instead of a new screen.
TEST(SettingsE2eTest, TheErrorDialogShowsItsMessageAndRetry) {
    TempFolder folder;
    const Shot g = RunGallery(folder, "5 tap Error\n", 30);
    ASSERT_EQ(g.run.status, 0) << g.run.output;
    const nlohmann::json* message = Element(g.dump, "Gallery/Dialogs/ErrorDialog/Message");
    ASSERT_TRUE(message);
    EXPECT_EQ((*message)["text"], "The pictures could not be loaded.\nCheck your internet connection and try again.");
    const nlohmann::json* retry = Element(g.dump, "Gallery/Dialogs/ErrorDialog/Action/Label");
    ASSERT_TRUE(retry);
    EXPECT_EQ((*retry)["text"], "Retry");
    // Full opacity shows the dialog has finished appearing in the 25 frames after the tap.
    EXPECT_EQ((*retry)["opacity"], 1);
    // The button is blue under its white label, the backdrop dims the gallery around the dialog.
    const glm::vec3 button = MeanColour(g.shot, *Element(g.dump, "Gallery/Dialogs/ErrorDialog/Action"));
    // The white label lifts all channels towards 255 and narrows the gap between blue and red,
    // hence a margin instead of an exact colour.
    EXPECT_GT(button.b, button.r + 60);
}

}  // namespace
