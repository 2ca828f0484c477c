/*
 * Runs the game binary in its widget gallery mode under a virtual X display, feeds it a scripted
 * list of input events and checks what came out. Each test builds a script, passes it to
 * RunGallery and gets back the process result, the decoded screenshot and the parsed UI dump.
 * Widgets are then looked up in the dump by path, and their rectangles can be used to sample the
 * screenshot.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/file_system.h"
#include "platform/image/image_decoder.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

struct GalleryRun {
    RunResult run;
    Texture shot;
    nlohmann::json dump;
};

// The script, screenshot and dump have fixed names inside `folder`, so a second run in the same
// folder would overwrite the first one's files.
GalleryRun RunGallery(const TempFolder& folder, const std::string& script, int frames) {
    const auto scriptPath = folder.Write("script.txt", script);
    const std::string shot = (folder.path / "gallery.png").string(), dump = (folder.path / "gallery.json").string();
    GalleryRun g;
    g.run = RunTool("env", "SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) + " xvfb-run -a -s '-screen 0 1024x1024x24' " +
                               Quote(SHARDLUME_PATH) + " --ui-gallery --fixed-step 0.02 --frames " +
                               std::to_string(frames) + " --script " + Quote(scriptPath.string()) + " --screenshot " +
                               Quote(shot) + " --dump-ui " + Quote(dump));
    std::string error;
    // An EXPECT rather than an ASSERT, because ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(shot), g.shot, error)) << error << g.run.output;
    g.dump = nlohmann::json::parse(FileSystem::ReadAllText(dump));
    return g;
}

// Matches the full path, not a suffix. The result points into `dump`, so it is valid only while
// that dump lives.
const nlohmann::json* Element(const nlohmann::json& dump, const std::string& path) {
    for (const auto& e : dump["elements"]) {
        if (e["path"] == path) return &e;
    }
    return nullptr;
}

// Taps by name and a key, then reads back what the screen shows: the dump and the pixels.
TEST(UiGalleryTest, TapsByNameAndKeysReachTheWidgetsAndTheDumpListsThem) {
    TempFolder folder;
    const GalleryRun g = RunGallery(folder, "5 tap Sound\n10 tap Play\n15 key Escape\n20 tap Row2\n", 30);
    ASSERT_EQ(g.run.status, 0) << g.run.output;
    EXPECT_NE(g.run.output.find("gallery: Sound off"), std::string::npos) << g.run.output;
    EXPECT_NE(g.run.output.find("gallery: Play clicked"), std::string::npos) << g.run.output;
    EXPECT_NE(g.run.output.find("gallery: Key Escape"), std::string::npos) << g.run.output;
    // The status line holds the message of the last event, the tap at frame 20; the earlier ones
    // are looked for in the run's output.
    const nlohmann::json* status = Element(g.dump, "Gallery/Status");
    ASSERT_TRUE(status);
    EXPECT_EQ((*status)["text"], "Row 2 clicked");
    EXPECT_FALSE(Element(g.dump, "Gallery/Switches/Sound/Check")) << "the switch is off: its check is hidden";
    EXPECT_TRUE(Element(g.dump, "Gallery/Switches/Music"));
    // The list shows its first rows only; row 900 exists but is clipped away.
    EXPECT_TRUE(Element(g.dump, "Gallery/List/Content/Row1/Label"));
    EXPECT_FALSE(Element(g.dump, "Gallery/List/Content/Row900"));
    const nlohmann::json* title = Element(g.dump, "Gallery/Title");
    ASSERT_TRUE(title);
    EXPECT_EQ((*title)["text"], "Shardlume UI gallery");
    // The title's box holds light (text) pixels on the dark backdrop.
    const auto& r = (*title)["rect"];
    int light = 0, dark = 0;
    // Dump rectangles are x, y, width, height with y up from the bottom, while image rows count
    // from the top: in a 1000-pixel-high shot, y 900 and height 50 give rows 50 to 99.
    for (int y = g.shot.height - static_cast<int>(r[1].get<float>() + r[3].get<float>());
         y < g.shot.height - r[1].get<float>(); ++y) {
        for (int x = static_cast<int>(r[0].get<float>()); x < r[0].get<float>() + r[2].get<float>(); ++x) {
            const uint8_t* p = g.shot.Pixel(x, y);
            (p[0] > 200 && p[1] > 200 && p[2] > 200 ? light : dark)++;
        }
    }
    EXPECT_GT(light, 500) << "text drawn";
    EXPECT_GT(dark, light) << "and not a filled box";
}

TEST(UiGalleryTest, ADragScrollsTheListAndTheDumpFollows) {
    TempFolder folder;
    // Up from the list's bottom by 300 pixels in ten steps.
    std::string script = "5 down 270 60\n";
    for (int i = 1; i <= 10; ++i) script += std::to_string(5 + i) + " move 270 " + std::to_string(60 + 30 * i) + "\n";
    script += "16 up 270 360\n";
    // The release at frame 16 leaves 24 frames of 0.02 s, about half a second, for the inertia.
    const GalleryRun g = RunGallery(folder, script, 40);
    ASSERT_EQ(g.run.status, 0) << g.run.output;
    // Rows are 55 pixels apart here: at least five went by, and inertia carried it further.
    int first = 0;
    for (const auto& e : g.dump["elements"]) {
        const std::string path = e["path"];
        const std::string prefix = "Gallery/List/Content/Row";
        // Skips a row's children, such as Row7/Label, so the number parsed is that of the first
        // row listed. With no row found, `first` stays 0 and the check below fails.
        if (path.rfind(prefix, 0) == 0 && path.find('/', prefix.size()) == std::string::npos) {
            first = std::stoi(path.substr(prefix.size()));
            break;
        }
    }
    EXPECT_GE(first, 5);
    EXPECT_LT(first, 100);
}

}  // namespace
