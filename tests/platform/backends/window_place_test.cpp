/*
 * Checks where a window is placed and how that place is kept between runs. The geometry tests pass
 * plain rectangles for displays and windows, so they need no real display, and the last test takes
 * a place through a file in a temporary folder.
 */
#include "platform/backends/sdl_gl/window_place.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/file_system.h"
#include "temp_folder.h"

namespace {

// Gives "x,y wxh", so that a failed comparison prints the whole rectangle.
std::string Show(const WindowPlace::Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// The first window keeps the game's portrait shape, shrinks to what the display leaves (title bar
// included) and never grows past the size asked for.
TEST(WindowPlaceTest, TheFirstWindowFitsTheUsableArea) {
    // The third case: 704 - 30 leaves 674 of height, the width becomes 540 * 674 / 960 = 379, x is
    // (1366 - 379) / 2 = 493, and y is 32 + 30 = 62, below the title bar. Fractions are dropped.
    struct Case {
        WindowPlace::Rect usable;
        int titleBar;
        const char* expected;
    } cases[] = {
        {{0, 0, 1920, 1080}, 0, "690,60 540x960"},      {{0, 0, 1366, 768}, 0, "467,0 432x768"},
        {{0, 32, 1366, 704}, 30, "493,62 379x674"},      // a panel above, a title bar
        {{1920, 0, 1080, 1920}, 0, "2190,480 540x960"},  // a second display to the right
        {{0, 0, 300, 900}, 0, "0,183 300x533"},          // narrower than the window
    };
    for (const Case& c : cases) EXPECT_EQ(Show(WindowPlace::FirstWindow(c.usable, 540, 960, c.titleBar)), c.expected);
}

TEST(WindowPlaceTest, AWindowIsMovedOntoTheDisplayAndAKeptPlaceMustFitOne) {
    const WindowPlace::Rect laptop{0, 0, 1366, 768};
    // Taller than the display: the size is kept and the top edge wins.
    EXPECT_EQ(Show(WindowPlace::KeepOn({413, -96, 540, 960}, laptop, 0)), "413,0 540x960");
    // The right edge is pulled in: 1366 - 540 = 826.
    EXPECT_EQ(Show(WindowPlace::KeepOn({1200, 300, 540, 400}, laptop, 30)), "826,300 540x400");
    EXPECT_EQ(Show(WindowPlace::KeepOn({10, 10, 540, 400}, laptop, 30)), "10,30 540x400");
    const std::vector<WindowPlace::Rect> two = {laptop, {1366, 0, 1920, 1080}};
    // Filling the full height of 768 still counts as fitting.
    EXPECT_TRUE(WindowPlace::FitsADisplay({100, 0, 432, 768}, two));
    EXPECT_TRUE(WindowPlace::FitsADisplay({1500, 100, 540, 960}, two));
    EXPECT_FALSE(WindowPlace::FitsADisplay({1000, 100, 540, 600}, two)) << "across two displays";
    EXPECT_FALSE(WindowPlace::FitsADisplay({100, 0, 540, 960}, {laptop})) << "taller than the display";
    EXPECT_FALSE(WindowPlace::FitsADisplay({100, 0, 540, 960}, {})) << "no display";
}

TEST(WindowPlaceTest, APlaceIsSavedAndReadAndADamagedFileIsNone) {
    TempFolder folder;
    const std::string path = (folder.path / "window.json").string();
    // A file that does not exist yet gives no place.
    EXPECT_FALSE(WindowPlace::Load(path));
    std::string error;
    ASSERT_TRUE(WindowPlace::Save(path, {{12, 34, 560, 780}, true}, error)) << error;
    const auto place = WindowPlace::Load(path);
    ASSERT_TRUE(place);
    EXPECT_EQ(Show(place->rect), "12,34 560x780");
    EXPECT_TRUE(place->fullScreen);
    // In turn: cut-off JSON, no object, a zero width, and text for a number.
    for (const char* damaged :
         {"{", "[]", R"({"x": 1, "y": 2, "w": 0, "h": 5})", R"({"x": "a", "y": 2, "w": 3, "h": 5})"}) {
        FileSystem::WriteAllText(path, damaged);
        EXPECT_FALSE(WindowPlace::Load(path)) << damaged;
    }
}

}  // namespace
