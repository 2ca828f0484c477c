// The menu's cards and list, and the finished panel, as the real game lays them out at several
// window sizes: read from its UI dump and its screenshot under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "platform/core/file_system.h"
#include "platform/image/image_decoder.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

// A box of the dump ("rect": x, y, width, height in pixels, origin bottom left).
struct Box {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    float Width() const { return maxX - minX; }
};

Box BoxOf(const nlohmann::json& e) {
    const auto& r = e["rect"];
    const float x = r[0].get<float>(), y = r[1].get<float>();
    return {x, y, x + r[2].get<float>(), y + r[3].get<float>()};
}

const nlohmann::json* Element(const nlohmann::json& dump, const std::string& suffix) {
    for (const auto& e : dump["elements"])
        if (e.value("path", "").ends_with(suffix)) return &e;
    return nullptr;
}

nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
}

RunResult Game(const TempFolder& folder, const std::string& size, const std::string& flags) {
    return RunTool("env", "SDL_AUDIODRIVER=dummy SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) + " SHARDLUME_HOME=" +
                              Quote((folder.path / "home").string()) + " xvfb-run -a -s '-screen 0 2000x2000x24' " +
                              Quote(SHARDLUME_PATH) + " --size " + size + " --seed 1 --fixed-step 0.02 " + flags);
}

const char* const SIZES[] = {"540x960", "768x1024", "1152x1536"};

// The top-page cards: a button only on a card that leads somewhere, and then with its label; titles
// and subtitles on one line, clear of the button. The list: every row spans the same width (no row
// left half empty) and that width is nearly the window's, on a phone and on a tablet's wider canvas.
TEST(ScreensLayoutE2e, CardsAndTheListFillTheirPlaceAtEverySize) {
    for (const char* size : SIZES) {
        SCOPED_TRACE(size);
        TempFolder folder;
        // The carousel moves on every 3 s (150 frames): one shot of each of its six cards, centred.
        std::string script;
        for (int i = 0; i < 6; ++i)
            script += std::to_string(120 + 150 * i) + " shot " +
                      (folder.path / ("menu" + std::to_string(i) + ".png")).string() + "\n";
        // Then the list dragged up by a third of the window, and a shot once it rests.
        const int w = std::stoi(size), h = std::stoi(std::string(size).substr(std::string(size).find('x') + 1));
        script += "1000 down " + std::to_string(w / 2) + " " + std::to_string(h / 6) + "\n";
        for (int i = 1; i <= 30; ++i)
            script += std::to_string(1000 + i) + " move " + std::to_string(w / 2) + " " +
                      std::to_string(h / 6 + h * i / 90) + "\n";
        script += "1031 up " + std::to_string(w / 2) + " " + std::to_string(h / 2) + "\n";
        script += "1150 shot " + (folder.path / "list.png").string() + "\n1151 quit\n";
        const auto scriptPath = folder.Write("script.txt", script);
        const RunResult run =
            Game(folder, size,
                 "--today 20261225 --set TUT_COMPLETED_KEY=1 --frames 1200 --script " + Quote(scriptPath.string()));
        ASSERT_EQ(run.status, 0) << run.output;
        // The game's column of the window (the whole of a phone-shaped one).
        const nlohmann::json first = ReadJson(folder.path / "menu0.json");
        ASSERT_TRUE(first.contains("area"));
        const float areaLeft = first["area"][0].get<float>(), areaWidth = first["area"][2].get<float>();

        const std::regex card(R"(.*/Pager/Content/Page\d+)");
        std::set<std::string> seen;
        for (int i = 0; i < 6; ++i) {
            const nlohmann::json shot = ReadJson(folder.path / ("menu" + std::to_string(i) + ".json"));
            ASSERT_TRUE(shot.is_object()) << i;
            for (const auto& e : shot["elements"]) {
                const std::string path = e.value("path", "");
                // Only a card wholly in the window: the pager's mask hides the others' parts.
                if (!std::regex_match(path, card) || BoxOf(e).minX < areaLeft || BoxOf(e).maxX > areaLeft + areaWidth)
                    continue;
                const auto* title = Element(shot, path + "/Title");
                ASSERT_TRUE(title) << path;
                const std::string name = title->value("text", "");
                SCOPED_TRACE(name);
                seen.insert(name);
                EXPECT_EQ(name.find('\n'), std::string::npos);
                // The demo catalogue's notices: nothing to play and no address to open.
                const bool leadsNowhere = name == "Blast Off" || name == "Ocean Friends" || name == "Winter Wonderland";
                const auto* open = Element(shot, path + "/Open");
                EXPECT_EQ(open == nullptr, leadsNowhere) << "a button only where the card leads somewhere";
                const float right = open ? BoxOf(*open).minX : BoxOf(e).maxX;
                if (open) {
                    const auto* label = Element(shot, path + "/Open/Label");
                    ASSERT_TRUE(label);
                    EXPECT_FALSE(label->value("text", "").empty()) << "no button without a label";
                }
                for (const char* part : {"/Title", "/SubTitle"}) {
                    const auto* text = Element(shot, path + part);
                    ASSERT_TRUE(text) << part;
                    EXPECT_LT(BoxOf(*text).maxX, right) << part << " runs under the button or off the card";
                }
            }
        }
        EXPECT_TRUE(seen.count("25 December")) << "the daily card, on one line";
        EXPECT_TRUE(seen.count("Fluent Emoji")) << "a card with an address";
        EXPECT_TRUE(seen.count("Blast Off"));
        EXPECT_TRUE(seen.count("Winter Wonderland"));
        const nlohmann::json dump = ReadJson(folder.path / "list.json");
        ASSERT_TRUE(dump.is_object());

        // The list's cells by row (their top edge): every row from the same left to the same right.
        const std::regex cell(R"(MainMenu/List/Content/Cell\d+)");
        std::map<int, std::pair<float, float>> rows;
        for (const auto& e : dump["elements"]) {
            if (!std::regex_match(e.value("path", ""), cell)) continue;
            const Box b = BoxOf(e);
            auto [it, fresh] = rows.try_emplace(static_cast<int>(std::lround(b.maxY)), b.minX, b.maxX);
            if (!fresh) it->second = {std::min(it->second.first, b.minX), std::max(it->second.second, b.maxX)};
        }
        ASSERT_GE(rows.size(), 2u);
        const auto [left, right] = rows.begin()->second;
        for (const auto& [top, span] : rows) {
            EXPECT_NEAR(span.first, left, 1.0f) << "row at " << top;
            EXPECT_NEAR(span.second, right, 1.0f) << "row at " << top << " left short";
        }
        EXPECT_GT(right - left, 0.9f * areaWidth) << "the list spans the canvas";

        // An unsolved large tile shows a small mark, not a screenful of it.
        for (const auto& e : dump["elements"]) {
            const std::string path = e.value("path", "");
            if (!path.ends_with("/Question/Mark")) continue;
            const std::string cellPath = path.substr(0, path.size() - std::string("/Question/Mark").size());
            const auto* tile = Element(dump, cellPath);
            ASSERT_TRUE(tile);
            EXPECT_LT(BoxOf(e).Width(), 0.35f * BoxOf(*tile).Width()) << path;
        }
    }
}

// Whether a pixel differs from the background.
bool Lit(const Texture& image, int x, int yFromTop, const uint8_t* background) {
    const uint8_t* p = image.Pixel(x, yFromTop);
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - background[c]) > 12) return true;
    return false;
}

// A picture solved by a swipe: the finished panel's message and buttons lie below the picture, which
// shows whole above them (its column of pixels lit over a good part of the window, none of it
// reaching the message).
TEST(ScreensLayoutE2e, TheFinishedPanelLeavesThePictureInSight) {
    for (const char* size : {"540x960", "768x1024"}) {
        SCOPED_TRACE(size);
        TempFolder folder;
        const std::string svg = std::string(SHARDLUME_ASSETS) + "/pictures/sunset.svg";
        const auto thumb = folder.path / "thumb.png";
        ASSERT_EQ(RunTool(SHARDLUME_SVG_PATH, "render " + Quote(svg) + " -o " + Quote(thumb.string()) + " --width 256")
                      .status,
                  0);
        const auto record = folder.Write(
            "record.json",
            nlohmann::json{{"itemID", 501}, {"thumbUrl", "file://" + thumb.string()}, {"mapUrl", "file://" + svg}}
                .dump());
        const int w = std::stoi(size), h = std::stoi(std::string(size).substr(std::string(size).find('x') + 1));
        // Tutorial 0's start is solved by a swipe to the right across the middle.
        std::string script = "120 down " + std::to_string(w / 5) + " " + std::to_string(h / 2) + "\n";
        for (int i = 1; i <= 80; ++i)
            script += std::to_string(120 + i) + " move " + std::to_string(w / 5 + w * 5 * i / 540) + " " +
                      std::to_string(h / 2) + "\n";
        script += "201 up " + std::to_string(w / 5 + w * 400 / 540) + " " + std::to_string(h / 2) + "\n";
        const auto scriptPath = folder.Write("script.txt", script);
        const auto shot = folder.path / "finished.png";
        const RunResult run =
            Game(folder, size,
                 "--play-record " + Quote(record.string()) + " --tutorial-index 0 --script " +
                     Quote(scriptPath.string()) + " --frames 360 --screenshot-frame 350 --screenshot " +
                     Quote(shot.string()) + " --dump-ui " + Quote((folder.path / "finished.json").string()));
        ASSERT_EQ(run.status, 0) << run.output;
        const nlohmann::json dump = ReadJson(folder.path / "finished.json");
        const auto* message = Element(dump, "Finished/Message");
        ASSERT_TRUE(message) << "the picture was not solved";
        const Box messageBox = BoxOf(*message);
        for (const char* button : {"Finished/Save", "Finished/Next"}) {
            const auto* e = Element(dump, button);
            ASSERT_TRUE(e) << button;
            EXPECT_LE(BoxOf(*e).maxY, messageBox.minY + 1) << button << " below the message";
        }

        Texture image;
        std::string error;
        ASSERT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(shot.string()), image, error)) << error;
        // Beside a column the window shows its backdrop: the game's own background is inside the column.
        const int column = std::min(w, h * 9 / 16);
        const uint8_t* background = image.Pixel((w - column) / 2 + 2, 2);
        const int messageTop = h - static_cast<int>(messageBox.maxY);  // rows from the top
        // The picture is the first lit run of the middle column; the message's own box lies below it.
        int first = -1, last = -1;
        for (int y = 0; y < messageTop; ++y) {
            const bool lit = Lit(image, w / 2, y, background);
            if (lit && first < 0) first = y;
            if (lit) last = y;
            if (!lit && first >= 0) break;
        }
        ASSERT_GE(first, 0) << "no picture above the panel";
        EXPECT_GT(last - first, h * 2 / 5) << "the picture is shown large";
        EXPECT_LT(last, messageTop - 4) << "the picture runs into the message";
    }
}

}  // namespace
