/*
 * Builds a small feed on disk, runs the game once on it under Xvfb with scripted taps, then checks
 * what that run left behind: its printed output, a screenshot, a dump of the interface as JSON and
 * the data folder. Everything the game reads is written to one temporary folder before the launch,
 * and its home lies in that folder too. The checks on the interface look elements up in the dump
 * by their full path.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/file_system.h"
#include "platform/image/image_decoder.h"
#include "platform/image/png_encoder.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

// The match is on the whole path, so a cell of the list is not confused with the pack screen's
// cell of the same name. The pointer leads into `dump`, which must outlive it; null means no such
// element.
const nlohmann::json* Element(const nlohmann::json& dump, const std::string& path) {
    for (const auto& e : dump["elements"])
        if (e["path"] == path) return &e;
    return nullptr;
}

// A feed of file addresses: a month header, a pack, finished and unsolved pictures. A tap on a
// picture names it; a tap on the pack opens its screen with its preview and its pictures.
TEST(ListFeedE2eTest, TheListShowsThumbnailsHeadersAndPacksAndAPackOpensItsScreen) {
    TempFolder folder;
    std::vector<uint8_t> rgba(32 * 32 * 4, 255);
    // Red climbs by one every four pixels: the last pixel starts at byte 4092, and 4092 / 16 = 255
    // still fits a byte.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = static_cast<uint8_t>(i / 16);
    const std::string png = (folder.path / "thumb.png").string();
    std::string error;
    ASSERT_TRUE(PngEncoder::WriteRgba(png, 32, 32, rgba, error)) << error;
    const std::string url = "file://" + png;
    // Every picture shares one thumbnail address, so the id, title and finished flag are what tell
    // them apart.
    auto picture = [&url](int id, bool finished) {
        return nlohmann::json{{"itemID", id}, {"itemKind", 1001},       {"thumbUrl", url},
                              {"day", id},    {"isFinished", finished}, {"title", "Picture " + std::to_string(id)}};
    };
    nlohmann::json pack = {{"dataList", {picture(101, false), picture(102, true)}}};
    folder.Write("pack.json", pack.dump());
    nlohmann::json feed = {{"dataList",
                            {{{"itemID", 500}, {"itemKind", 1008}, {"title", "December 2026"}},
                             {{"itemID", 600},
                              {"itemKind", 1009},
                              {"title", "Ocean pack"},
                              {"subTitle", "Fish and waves"},
                              {"thumbUrl", url},
                              {"imageUrl", url},
                              {"childUrl", "file://" + (folder.path / "pack.json").string()}},
                             picture(1, true),
                             picture(2, false),
                             picture(3, true)}}};
    const auto feedPath = folder.Write("feed with space.json", feed.dump());
    // Cells count from 0 in feed order, the header included: Cell2 is picture 1 and Cell1 the
    // pack. The picture is tapped first, before the pack's screen opens.
    const auto script = folder.Write("script.txt", "30 tap Cell2\n40 tap Cell1\n");
    const std::string shot = (folder.path / "shot.png").string(), dump = (folder.path / "ui.json").string();
    // The screenshot comes 80 frames after the pack's tap, 1.6 seconds at this step, which leaves
    // the screen time to slide in.
    const RunResult run = RunTool(
        "env", "SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                   " SHARDLUME_HOME=" + Quote((folder.path / "home").string()) +
                   " xvfb-run -a -s '-screen 0 1024x1024x24' " + Quote(SHARDLUME_PATH) + " --list-feed " +
                   Quote(feedPath.string()) + " --fixed-step 0.02 --frames 130 --script " + Quote(script.string()) +
                   " --screenshot " + Quote(shot) + " --screenshot-frame 120 --dump-ui " + Quote(dump));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("list feed: Picture 1: Picture 1"), std::string::npos) << run.output;
    Texture image;
    EXPECT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(shot), image, error)) << error;
    const auto ui = nlohmann::json::parse(FileSystem::ReadAllText(dump));
    const nlohmann::json* month = Element(ui, "ListFeed/List/Content/Cell0/Label");
    ASSERT_TRUE(month) << ui.dump();
    EXPECT_EQ((*month)["text"], "December 2026");
    EXPECT_TRUE(Element(ui, "ListFeed/List/Content/Cell2/Thumb")) << "a finished picture shows its thumbnail";
    EXPECT_FALSE(Element(ui, "ListFeed/List/Content/Cell3/Thumb")) << "an unsolved one its placeholder";
    EXPECT_TRUE(Element(ui, "ListFeed/List/Content/Cell3/Question"));
    EXPECT_TRUE(Element(ui, "ListFeed/List/Content/Cell1/Banner"));
    const nlohmann::json* title = Element(ui, "ListFeed/PackScreen/List/Content/Preview/Title");
    ASSERT_TRUE(title);
    EXPECT_EQ((*title)["text"], "Ocean pack");
    const nlohmann::json* preview = Element(ui, "ListFeed/PackScreen/List/Content/Preview");
    EXPECT_LT((*preview)["rect"][0].get<float>(), 1.0f) << "slid in";
    // Picture 101 is unsolved, yet it has a thumbnail here, unlike the unsolved picture in the
    // main list.
    EXPECT_TRUE(Element(ui, "ListFeed/PackScreen/List/Content/Cell0/Thumb")) << "pack pictures show thumbnails";
    EXPECT_TRUE(Element(ui, "ListFeed/PackScreen/List/Content/Cell1/Thumb"));
    EXPECT_TRUE(FileSystem::Exists((folder.path / "home" / "data" / "thumb_1").string())) << "cached by its id";
}

}  // namespace
