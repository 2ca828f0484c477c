// The real game under Xvfb on screens and windows of every shape: a phone, a tablet, a landscape
// window, a full-HD one and a laptop's short screen. Each must show the whole menu and play the
// tutorial; the window opens on screen, is remembered, and goes full screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "platform/core/file_system.h"
#include "run_tool.h"
#include "temp_folder.h"
#include "ui_dump_reading.h"

namespace {

namespace fs = std::filesystem;

struct Shape {
    const char* name;
    int screenW, screenH;
    // The window asked for with --size; 0: the game picks its first window from the display.
    int windowW, windowH;
};

const Shape SHAPES[] = {
    {"phone", 540, 960, 0, 0},           {"tablet", 768, 1024, 768, 1024}, {"landscape", 1280, 720, 1280, 720},
    {"full_hd", 1920, 1080, 1920, 1080}, {"laptop", 1366, 768, 0, 0},
};

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    float Right() const { return x + w; }
    float Top() const { return y + h; }
    bool Inside(const Box& o, float slack = 0.5f) const {
        return x >= o.x - slack && y >= o.y - slack && Right() <= o.Right() + slack && Top() <= o.Top() + slack;
    }
    Box Cut(const Box& o) const {
        const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        return {x0, y0, std::max(0.0f, std::min(Right(), o.Right()) - x0),
                std::max(0.0f, std::min(Top(), o.Top()) - y0)};
    }
    bool Overlaps(const Box& o, float slack = 1.0f) const {
        return std::min(Right(), o.Right()) - std::max(x, o.x) > slack &&
               std::min(Top(), o.Top()) - std::max(y, o.y) > slack;
    }
};

Box BoxOf(const nlohmann::json& r) {
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

std::string Show(const Box& b) {
    return "[" + std::to_string(static_cast<int>(b.x)) + ", " + std::to_string(static_cast<int>(b.y)) + ", " +
           std::to_string(static_cast<int>(b.w)) + ", " + std::to_string(static_cast<int>(b.h)) + "]";
}

std::string ParentPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

bool Shown(const nlohmann::json& e) { return e.value("opacity", 0.0) > 0.01; }

const auto Element = DumpElement;
const auto ReadDump = ReadUiDump;

// A display number of its own for each run: these tests run side by side, and servers that `xvfb-run
// -a` starts at the same moment can pick the same number. Ours start far above where -a looks.
int FreeDisplay() {
    static int next = 300 + static_cast<int>(getpid() % 100) * 4;
    for (int tries = 0; tries < 400; ++tries, ++next)
        if (!fs::exists("/tmp/.X" + std::to_string(next) + "-lock")) return next++;
    return next;
}

// A run of the game on the shape's screen from `home`, with a script (which takes its own shots).
RunResult Launch(const Shape& shape, const fs::path& home, const std::string& flags, const std::string& script,
                 const fs::path& scriptPath) {
    std::ofstream(scriptPath) << script;
    std::string size;
    if (shape.windowW > 0) size = " --size " + std::to_string(shape.windowW) + "x" + std::to_string(shape.windowH);
    const std::string screen = std::to_string(shape.screenW) + "x" + std::to_string(shape.screenH) + "x24";
    // Under ASan leaks go unreported, as in the other e2e runs: D-Bus keeps what it took until exit.
    return RunTool(
        "env", "SDL_AUDIODRIVER=dummy " + std::string(GAME_ASAN) + " SHARDLUME_ASSETS=" + Quote(SHARDLUME_ASSETS) +
                   " SHARDLUME_HOME=" + Quote(home.string()) + " xvfb-run -n " + std::to_string(FreeDisplay()) +
                   " -s '-screen 0 " + screen + "' " + Quote(SHARDLUME_PATH) + size +
                   " --seed 1 --fixed-step 0.02 --frames 3000 " + flags + " --script " + Quote(scriptPath.string()));
}

fs::path ShotsFolder() {
    const fs::path shots = fs::absolute("window_shots");
    fs::create_directories(shots);
    return shots;
}

// What a player would see wrong on a screen, one line each ("check: path (boxes)"). What lies
// beyond the game's area is not drawn (a neighbour card of the carousel): boxes are cut to it.
std::vector<std::string> Findings(const nlohmann::json& dump) {
    std::vector<std::string> found;
    const Box area = BoxOf(dump["area"]);
    std::map<std::string, const nlohmann::json*> byPath;
    std::vector<const nlohmann::json*> shown;
    for (const auto& e : dump["elements"]) {
        if (!Shown(e)) continue;
        byPath.emplace(e.value("path", ""), &e);
        shown.push_back(&e);
    }
    std::vector<std::pair<std::string, Box>> inks;
    for (const nlohmann::json* e : shown) {
        const std::string path = e->value("path", "");
        if (!e->contains("ink")) continue;
        const Box ink = BoxOf((*e)["ink"]).Cut(area);
        if (ink.w <= 0 || ink.h <= 0) continue;
        inks.emplace_back(path, ink);
        const auto parent = byPath.find(ParentPath(path));
        const Box room = parent == byPath.end() ? area : BoxOf((*parent->second)["rect"]).Cut(area);
        if (!ink.Inside(room, 1.5f))
            found.push_back("text out of its parent: " + path + " " + Show(ink) + " in " + Show(room));
    }
    for (size_t i = 0; i < inks.size(); ++i)
        for (size_t j = i + 1; j < inks.size(); ++j)
            if (inks[i].second.Overlaps(inks[j].second))
                found.push_back("texts overlap: " + inks[i].first + " " + Show(inks[i].second) + " and " +
                                inks[j].first + " " + Show(inks[j].second));
    // A button says what it does: a label with text, or an icon or picture drawn inside it.
    for (const nlohmann::json* e : shown) {
        if (!e->value("button", false)) continue;
        const std::string path = e->value("path", "");
        const bool says = std::any_of(shown.begin(), shown.end(), [&](const nlohmann::json* inner) {
            const std::string p = inner->value("path", "");
            // A label that the list's mask cuts away still names the button (a neighbour half scrolled out).
            return p.starts_with(path + "/") &&
                   (inner->contains("ink") || !inner->value("text", "").empty() || inner->value("image", false));
        });
        if (!says) found.push_back("button without a label or icon: " + path);
    }
    return found;
}

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class WindowShape : public ::testing::TestWithParam<Shape> {};

// The menu fits: the window lies on the display, the category bar and at least two whole cells of
// the list are inside it, no text runs over another or out of its parent, every button says what it
// does. The screenshots stay in window_shots/ (docs/window-*.png are made from them).
TEST_P(WindowShape, TheMenuShowsWholeOnTheWindow) {
    const Shape& shape = GetParam();
    TempFolder folder;
    const fs::path shot = ShotsFolder() / (std::string("menu_") + shape.name + ".png");
    const fs::path dumpPath = fs::path(shot).replace_extension(".json");
    fs::remove(dumpPath);
    const std::string script = "150 shot " + shot.string() + "\n151 quit\n";
    const RunResult run =
        Launch(shape, folder.path / "home", "--set TUT_COMPLETED_KEY=1", script, folder.path / "script.txt");
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json dump = ReadDump(dumpPath);
    ASSERT_TRUE(dump.contains("window") && dump.contains("display")) << run.output;
    const Box window = BoxOf(dump["window"]), display = BoxOf(dump["display"]);
    EXPECT_EQ(display.w, shape.screenW);
    EXPECT_EQ(display.h, shape.screenH);
    EXPECT_TRUE(window.Inside(display)) << "the window " << Show(window) << " is off the display";
    if (shape.windowW > 0) {
        EXPECT_EQ(window.w, shape.windowW);
        EXPECT_EQ(window.h, shape.windowH);
    } else {
        // Chosen by the game: a portrait window as tall as the display allows, up to 960.
        EXPECT_EQ(window.h, std::min(960, shape.screenH));
        EXPECT_LT(window.w, window.h);
    }
    // The game's area is a centred column of the window, as high as it.
    const Box screen{0, 0, dump["screen"][0].get<float>(), dump["screen"][1].get<float>()};
    const Box area = BoxOf(dump["area"]);
    EXPECT_TRUE(area.Inside(screen));
    EXPECT_EQ(area.h, screen.h);
    EXPECT_NEAR(area.x + area.w / 2, screen.w / 2, 1.0f);
    EXPECT_LE(area.w, area.h * 0.75f + 1);

    const nlohmann::json* bar = Element(dump, "MainMenu/TopPanel/CategoryBar");
    ASSERT_TRUE(bar) << "no category bar on screen";
    EXPECT_TRUE(BoxOf((*bar)["box"]).Inside(area)) << "the category bar " << Show(BoxOf((*bar)["box"]));
    const nlohmann::json* list = Element(dump, "MainMenu/List");
    ASSERT_TRUE(list);
    const Box view = BoxOf((*list)["rect"]);
    int whole = 0;
    for (const auto& e : dump["elements"]) {
        const std::string path = e.value("path", "");
        if (Shown(e) && ParentPath(path) == "MainMenu/List/Content" && BoxOf(e["box"]).Inside(view) &&
            BoxOf(e["box"]).Inside(area))
            ++whole;
    }
    std::vector<std::string> findings = Findings(dump);
    if (whole < 2) findings.push_back("fewer than two whole list cells: MainMenu/List");
    for (const std::string& finding : findings) ADD_FAILURE() << finding;
}

// A steady swipe through the middle of `area` along `direction` (pixels, y up, as the script's
// are), reaching to a tenth of the area from its sides, 5 pixels a frame along its longer axis.
// Gives the frame of the release.
int SwipeAlong(std::string& script, int frame, const Box& area, glm::vec2 direction) {
    const glm::vec2 size(area.w, area.h), centre(area.x + area.w / 2, area.y + area.h / 2);
    const glm::vec2 u = glm::normalize(direction);
    float length = 1e9f;
    for (int i = 0; i < 2; ++i)
        if (std::abs(u[i]) > 1e-3f) length = std::min(length, 0.8f * size[i] / std::abs(u[i]));
    const int steps = static_cast<int>(std::ceil(length * std::max(std::abs(u.x), std::abs(u.y)) / 5));
    const glm::vec2 from = centre - u * (length / 2), step = u * (length / static_cast<float>(steps));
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

glm::vec2 BoxCentre(const nlohmann::json& element) {
    const Box b = BoxOf(element["rect"]);
    return {b.x + b.w / 2, b.y + b.h / 2};
}

// The hand is the guide: a player who swipes the way it moves solves each picture, with no other
// knowledge. Its way is read from where it stands on screen at three moments of its loop, one run
// per picture; each run plays the pictures before with the swipes their hands showed, so that a
// run only gets to its hand when those swipes solved their pictures. A last run ends the tutorial.
// The tutorial's texts and buttons pass the menu's checks at each moment.
TEST_P(WindowShape, SwipingTheWayTheHandMovesSolvesEachPicture) {
    const Shape& shape = GetParam();
    TempFolder folder;
    const fs::path shots = ShotsFolder();
    const char* hands[] = {"Guide/Hands/Horizontal", "Guide/Hands/Vertical", "Guide/Hands/Diagonal"};
    std::vector<glm::vec2> ways;
    Box area;
    for (int picture = 0; picture <= 3; ++picture) {
        SCOPED_TRACE("run up to picture " + std::to_string(picture));
        const std::string run = std::string(shape.name) + "_hand" + std::to_string(picture);
        std::string script;
        // A shot's picture and dump, named by the run; an older one from an earlier test is gone first.
        const auto shot = [&](int at, const std::string& what) {
            const fs::path png = shots / (run + "_" + what + ".png");
            fs::remove(png);
            fs::remove(fs::path(png).replace_extension(".json"));
            script += std::to_string(at) + " shot " + png.string() + "\n";
            return fs::path(png).replace_extension(".json");
        };
        std::vector<fs::path> solved, moments;
        int frame = 100;  // the first hand is on screen by then
        for (int done = 0; done < picture; ++done) {
            // The wait holds the script until the finished panel's next button can be tapped.
            frame = SwipeAlong(script, frame + 40, area, ways[done]) + 1;
            script += std::to_string(frame) + " wait Next\n";
            solved.push_back(shot(frame + 1, "solved" + std::to_string(done)));
            script += std::to_string(frame + 2) + " tap Next\n";
            frame += 2 + 150;  // the next picture loaded and its hand started
        }
        if (picture < 3)
            for (int moment = 0; moment < 3; ++moment)
                moments.push_back(shot(frame + 10 * moment, "moment" + std::to_string(moment)));
        script += std::to_string(frame + 21) + " quit\n";
        const RunResult result = Launch(shape, folder.path / ("home-" + run), "", script, folder.path / (run + ".txt"));
        ASSERT_EQ(result.status, 0) << result.output;
        for (int done = 0; done < picture; ++done) {
            const nlohmann::json dump = ReadDump(solved[done]);
            const auto* next = Element(dump, "Finished/Next");
            ASSERT_TRUE(next && next->value("interactive", false))
                << "picture " << done << " was not solved by a swipe the way its hand moves\n"
                << result.output;
        }
        if (picture == 3) {
            const auto settings = nlohmann::json::parse(
                FileSystem::ReadAllText((folder.path / ("home-" + run) / "data/settings.json").string()), nullptr,
                false);
            EXPECT_EQ(settings["ints"].value("TUT_COMPLETED_KEY", 0), 1) << "the last next did not end the tutorial";
            break;
        }

        std::vector<glm::vec2> at;
        for (const fs::path& moment : moments) {
            const nlohmann::json dump = ReadDump(moment);
            const auto* hand = Element(dump, hands[picture]);
            ASSERT_TRUE(hand) << "the hand of picture " << picture << " is not on screen\n" << result.output;
            const auto* root = Element(dump, "TutorialScreen");
            ASSERT_TRUE(root);
            area = BoxOf((*root)["rect"]);
            at.push_back(BoxCentre(*hand));
            for (const std::string& finding : Findings(dump)) ADD_FAILURE() << finding;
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
}

// The window opens where it was last closed while that place still lies on a display, and F11 takes
// it to full screen and back, the menu laid out again for each size.
TEST(WindowPlace, TheWindowKeepsItsPlaceWhileItFitsAndGoesFullScreenAndBack) {
    TempFolder folder;
    const fs::path home = folder.path / "home", kept = home / "data/window.json";
    const Shape desktop{"desktop", 1920, 1080, 0, 0}, laptop{"laptop", 1366, 768, 0, 0};
    const auto run = [&](const Shape& shape, const std::string& name, const std::string& steps) {
        const fs::path shot = folder.path / (name + ".png");
        const RunResult result = Launch(shape, home, "--set TUT_COMPLETED_KEY=1",
                                        steps + "60 shot " + shot.string() + "\n61 quit\n", folder.path / "s.txt");
        EXPECT_EQ(result.status, 0) << result.output;
        return ReadDump(fs::path(shot).replace_extension(".json"));
    };
    const auto windowOf = [](const nlohmann::json& dump) { return Show(BoxOf(dump["window"])); };

    // A first launch: 540 x 960 in the middle of the display, kept at the end.
    EXPECT_EQ(windowOf(run(desktop, "first", "")), "[690, 60, 540, 960]");
    const auto first = nlohmann::json::parse(FileSystem::ReadAllText(kept.string()), nullptr, false);
    EXPECT_EQ(first.dump(), R"({"fullScreen":false,"h":960,"w":540,"x":690,"y":60})");

    // A place the player left: taken again, the game a centred column of that window.
    FileSystem::WriteAllText(kept.string(), R"({"x": 100, "y": 40, "w": 700, "h": 900, "fullScreen": false})");
    const nlohmann::json moved = run(desktop, "moved", "");
    EXPECT_EQ(windowOf(moved), "[100, 40, 700, 900]");
    EXPECT_EQ(Show(BoxOf(moved["area"])), "[97, 0, 506, 900]");

    // On a smaller display it would hang off: the first window for that display instead.
    EXPECT_EQ(windowOf(run(laptop, "smaller", "")), "[467, 0, 432, 768]");

    // Full screen and back: the menu follows the window each time.
    FileSystem::WriteAllText(kept.string(), first.dump());
    const fs::path full = folder.path / "full.png";
    const nlohmann::json back = run(desktop, "back", "10 key F11\n40 shot " + full.string() + "\n41 key F11\n");
    const nlohmann::json whole = ReadDump(fs::path(full).replace_extension(".json"));
    EXPECT_EQ(windowOf(whole), "[0, 0, 1920, 1080]");
    EXPECT_EQ(Show(BoxOf(whole["area"])), "[656, 0, 608, 1080]");
    for (const nlohmann::json* dump : {&whole, &back}) {
        const nlohmann::json* bar = Element(*dump, "MainMenu/TopPanel/CategoryBar");
        ASSERT_TRUE(bar);
        EXPECT_TRUE(BoxOf((*bar)["box"]).Inside(BoxOf((*dump)["area"]))) << Show(BoxOf((*bar)["box"]));
    }
    EXPECT_EQ(windowOf(back), "[690, 60, 540, 960]");
    EXPECT_EQ(FileSystem::ReadAllText(kept.string()), first.dump()) << "the place to keep is the plain window's";
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShape, ::testing::ValuesIn(SHAPES),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
