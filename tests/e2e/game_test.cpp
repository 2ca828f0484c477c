#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/core/file_system.h"
#include "platform/image/image_decoder.h"
#include "run_tool.h"
#include "temp_folder.h"

namespace {

using namespace std::chrono_literals;

// One picture's thumbnail and SVG on 127.0.0.1, as the catalogue's server would give them.
class PictureServer {
public:
    std::atomic<int> requests{0};
    PictureServer(std::string thumb, std::string svg) : thumbBytes(std::move(thumb)), svgText(std::move(svg)) {
        server.Get("/thumb", [this](const httplib::Request&, httplib::Response& r) {
            ++requests;
            r.set_content(thumbBytes, "image/png");
        });
        server.Get("/map", [this](const httplib::Request&, httplib::Response& r) {
            ++requests;
            r.set_content(svgText, "image/svg+xml");
        });
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~PictureServer() {
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    std::string thumbBytes, svgText;
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

const nlohmann::json* Element(const nlohmann::json& dump, const std::string& suffix) {
    for (const auto& e : dump["elements"])
        if (const std::string path = e.value("path", "");
            path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return &e;
    return nullptr;
}

// One record end to end under Xvfb: downloaded from the loopback server, solved by a scripted
// swipe from tutorial 0's start, the finished panel up and the picture saved into the pictures folder.
TEST(GameScreenE2e, OneRecordIsDownloadedSolvedAndSaved) {
    TempFolder folder;
    const std::string svgPath = std::string(SHARDLUME_ASSETS) + "/pictures/sunset.svg";
    const std::string thumbPath = (folder.path / "thumb.png").string();
    const RunResult render =
        RunTool(SHARDLUME_SVG_PATH, "render " + Quote(svgPath) + " -o " + Quote(thumbPath) + " --width 256");
    ASSERT_EQ(render.status, 0) << render.output;
    PictureServer server(FileSystem::ReadAllText(thumbPath), FileSystem::ReadAllText(svgPath));
    const auto record = folder.Write(
        "record.json",
        nlohmann::json{
            {"itemID", 501}, {"thumbUrl", server.Url("/thumb")}, {"mapUrl", server.Url("/map")}, {"title", "Sunset"}}
            .dump());
    // Load, then a horizontal swipe, the ease home and the panel's slide, then Save.
    std::string script;
    script += "120 down 100 480\n";
    for (int i = 1; i <= 80; ++i) script += std::to_string(120 + i) + " move " + std::to_string(100 + 5 * i) + " 480\n";
    script += "201 up 500 480\n";
    script += "330 tap Save\n";
    const auto scriptPath = folder.Write("script.txt", script);
    const std::string shot = (folder.path / "finished.png").string();
    const std::string dumpPath = (folder.path / "finished.json").string();
    const std::string pictures = (folder.path / "pictures").string();
    const RunResult run =
        RunTool("env", "SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) + " XDG_PICTURES_DIR=" + Quote(pictures) +
                           " SHARDLUME_HOME=" + Quote((folder.path / "home").string()) +
                           " xvfb-run -a -s '-screen 0 1024x1024x24' " + Quote(SHARDLUME_PATH) + " --play-record " +
                           Quote(record.string()) + " --tutorial-index 0 --seed 1 --fixed-step 0.02 --script " +
                           Quote(scriptPath.string()) + " --frames 360 --screenshot-frame 350 --screenshot " +
                           Quote(shot) + " --dump-ui " + Quote(dumpPath));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(server.requests, 2);

    // The finished panel: its four buttons up and touchable, the message shown, the top bar's
    // buttons gone, the save's toast.
    std::ifstream in(dumpPath);
    const nlohmann::json dump = nlohmann::json::parse(in);
    for (const char* button : {"Finished/Next", "Finished/Instagram", "Finished/Share", "Finished/Save"}) {
        const auto* e = Element(dump, button);
        ASSERT_TRUE(e) << button;
        EXPECT_TRUE(e->value("interactive", false)) << button;
        EXPECT_GT(e->value("opacity", 0.0), 0.99) << button;
    }
    const auto* title = Element(dump, "Finished/Message/Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->value("text", ""), "Well done!");
    EXPECT_FALSE(Element(dump, "TopBar/Help"));
    EXPECT_FALSE(Element(dump, "TopBar/Back"));
    const auto* toast = Element(dump, "Toast/Title");
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->value("text", ""), "Picture saved in " + pictures + "/Shardlume.");

    // The saved picture is the downloaded thumbnail, in the album.
    int saved = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(pictures)) {
        if (entry.path().extension() != ".png") continue;
        ++saved;
        Texture image;
        std::string error;
        ASSERT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(entry.path().string()), image, error)) << error;
        EXPECT_EQ(image.width, 256);
    }
    EXPECT_EQ(saved, 1);
    // Recorded as finished in the data folder.
    const std::string finished = FileSystem::ReadAllText((folder.path / "home/data/game_finished").string());
    EXPECT_NE(finished.find("501"), std::string::npos) << finished;

    // The screenshot shows the picture: the thumbnail's colours fill the middle of the screen.
    Texture image;
    std::string error;
    ASSERT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(shot), image, error)) << error;
    const uint8_t* middle = image.Pixel(image.width / 2, image.height / 2);
    EXPECT_FALSE(middle[0] < 30 && middle[1] < 30 && middle[2] < 40)
        << "the background shows where the picture should be";
}

// `--puzzle` refuses what it cannot play, with a message and status 1.
TEST(GameScreenE2e, ThePuzzleFlagRefusesAFileItCannotPlay) {
    TempFolder folder;
    const struct {
        const char* caption;
        std::string path;
    } cases[] = {
        {"missing", (folder.path / "missing.svg").string()},
        {"not an SVG", folder.Write("page.svg", "<html><body>404</body></html>").string()},
        {"no triangles", folder.Write("empty.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>").string()},
        {"a folder", folder.path.string()},
    };
    for (const auto& c : cases) {
        const RunResult run = RunTool(SHARDLUME_PATH, "--puzzle " + Quote(c.path) + " --frames 1");
        EXPECT_EQ(run.status, 1) << c.caption << ": " << run.output;
        EXPECT_NE(run.output.find("shardlume: "), std::string::npos) << c.caption;
    }
}

// A folder where the game expects a file, at each place it reads one, is an answer: the reason
// and status 1, never an abort, and before any window opens.
TEST(GameScreenE2e, AFolderGivenAsAFileIsAnswered) {
    TempFolder folder;
    const std::string dir = folder.path.string();
    const std::string picture = std::string(SHARDLUME_ASSETS) + "/pictures/sunset.svg";
    const struct {
        const char* caption;
        std::string arguments;
    } cases[] = {
        {"--puzzle", "--puzzle " + Quote(dir)},
        {"--play-record", "--play-record " + Quote(dir)},
        {"--script", "--puzzle " + Quote(picture) + " --script " + Quote(dir)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // No display: each is refused before a window would open.
        const RunResult run = RunTool("env", "-u DISPLAY SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                                                 " SHARDLUME_HOME=" + Quote((folder.path / "home").string()) + " " +
                                                 Quote(SHARDLUME_PATH) + " " + c.arguments + " --frames 1");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("shardlume: cannot read " + dir + ": Is a directory"), std::string::npos)
            << run.output;
    }
}

}  // namespace
