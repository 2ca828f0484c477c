#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/sprite_cache.h"
#include "app/svg_sprites.h"
#include "platform/core/file_system.h"
#include "platform/ui/ui_sprites.h"
#include "temp_folder.h"

namespace {

// A red square on the left half of a 100-unit drawing whose right edge cuts a pixel row in two.
const char* HALF = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
  <path d="M0 0 H100 V100 H0 Z" fill="#0000ff"/>
  <path d="M0 0 H45 L55 100 H0 Z" fill="#ff0000"/>
</svg>)";

TEST(SvgSpritesTest, EdgesComeOutAntiAliasedAndPremultiplied) {
    int height = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(SvgSprites::Rasterize(HALF, 20, height, px));
    EXPECT_EQ(height, 20);
    ASSERT_EQ(px.size(), 20u * 20 * 4);
    // Row 10 crosses the slanted edge at x = 50 units = 10 pixels: left red, right blue, and
    // pixels on the edge a blend of both.
    const auto at = [&](int x, int y) { return &px[(y * 20 + x) * 4]; };
    EXPECT_EQ(at(2, 10)[0], 255);
    EXPECT_EQ(at(2, 10)[2], 0);
    EXPECT_EQ(at(17, 10)[2], 255);
    int blended = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const uint8_t* p = at(x, y);
            EXPECT_EQ(p[3], 255);
            if (p[0] > 20 && p[2] > 20) ++blended;
        }
    }
    EXPECT_GE(blended, 15) << "about one pixel a row on the slanted edge";
}

TEST(SvgSpritesTest, TransparentEdgesArePremultipliedAndBadDrawingsRefused) {
    const char* DOT = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
      <circle cx="5" cy="5" r="5" fill="#ffffff"/></svg>)";
    int height = 0;
    std::vector<uint8_t> px;
    ASSERT_TRUE(SvgSprites::Rasterize(DOT, 16, height, px));
    int partial = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        EXPECT_LE(px[i], px[i + 3]) << "colour never above alpha";
        partial += px[i + 3] > 0 && px[i + 3] < 255;
    }
    EXPECT_GT(partial, 8) << "the circle's rim is soft";
    EXPECT_FALSE(SvgSprites::Rasterize("<svg", 16, height, px));
    EXPECT_FALSE(
        SvgSprites::Rasterize(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)", 16, height, px));
}

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A stored sprite is taken back only as it was written, for the same drawing, width and recipe;
// whatever else lies in its place is refused, and written anew it reads again.
TEST(SpriteCacheTest, TakesBackOnlyWhatItWroteForTheSameKey) {
    TempFolder folder;
    int height = 0;
    std::vector<uint8_t> drawn;
    ASSERT_TRUE(SvgSprites::Rasterize(HALF, 20, height, drawn));
    const SpriteCache cache((folder.path / "ui-sprites").string(), "build 1");
    const std::string file = cache.PathOf(HALF, 20);
    struct Case {
        const char* name;
        std::function<void()> spoil;  // done to the folder after a good write
        std::string svg = HALF;
        int width = 20;
        const char* recipe = "build 1";
        bool taken = false;
    };
    const auto rewrite = [&](const std::function<void(std::string&)> edit) {
        std::string bytes = Contents(file);
        edit(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };
    const Case cases[] = {
        {"as written", [] {}, HALF, 20, "build 1", true},
        {"another drawing", [] {}, std::string(HALF) + " ", 20},
        {"another width", [] {}, HALF, 21},
        {"another build", [] {}, HALF, 20, "build 2"},
        {"cut short", [&] { rewrite([](std::string& b) { b.resize(b.size() - 5); }); }},
        {"only the header", [&] { rewrite([](std::string& b) { b.resize(48); }); }},
        {"a pixel changed", [&] { rewrite([](std::string& b) { b[b.size() / 2] ^= 1; }); }},
        {"its height changed", [&] { rewrite([](std::string& b) { b[24] ^= 2; }); }},
        {"more after the pixels", [&] { rewrite([](std::string& b) { b += "x"; }); }},
        {"another file's header", [&] { rewrite([](std::string& b) { b[0] = 'X'; }); }},
        {"empty", [&] { rewrite([](std::string& b) { b.clear(); }); }},
        {"gone", [&] { std::filesystem::remove(file); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cache.Write(HALF, 20, height, drawn));
        c.spoil();
        const SpriteCache reader((folder.path / "ui-sprites").string(), c.recipe);
        int readHeight = 0;
        std::vector<uint8_t> read;
        EXPECT_EQ(reader.Read(c.svg, c.width, readHeight, read), c.taken);
        if (c.taken) {
            EXPECT_EQ(readHeight, height);
            EXPECT_EQ(read, drawn);
        }
    }
    // Nothing half-written is left beside the files.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path / "ui-sprites"))
        EXPECT_EQ(entry.path().extension(), ".rgba") << entry.path();
}

// The installed rasteriser draws a sprite once: a later launch reads it from the cache folder, and a
// damaged file there is drawn again and replaced.
TEST(SpriteCacheTest, TheInstalledRasteriserKeepsWhatItDrewInTheCacheFolder) {
    TempFolder folder;
    const std::string data = FileSystem::DataFolder(), cacheFolder = FileSystem::CacheFolder();
    const UiSprites::Rasterizer before = UiSprites::rasterizer;
    FileSystem::SetFolders((folder.path / "data").string(), (folder.path / "cache").string());
    std::string error;
    SvgSprites::Install(error);
    ASSERT_TRUE(UiSprites::rasterizer);
    int height = 0;
    std::vector<uint8_t> drawn, again;
    ASSERT_TRUE(UiSprites::rasterizer(HALF, 20, height, drawn));
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path / "cache" / "ui-sprites"))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string stored = Contents(files[0]);
    // Damaged: it is not taken, and what is drawn instead is stored over it.
    std::ofstream(files[0], std::ios::binary | std::ios::trunc) << stored.substr(0, stored.size() / 2);
    ASSERT_TRUE(UiSprites::rasterizer(HALF, 20, height, again));
    EXPECT_EQ(again, drawn);
    EXPECT_EQ(Contents(files[0]), stored);
    // The same read back from the file.
    std::vector<uint8_t> cached;
    ASSERT_TRUE(UiSprites::rasterizer(HALF, 20, height, cached));
    EXPECT_EQ(cached, drawn);
    EXPECT_FALSE(UiSprites::rasterizer("<svg", 20, height, cached));
    UiSprites::rasterizer = before;
    FileSystem::SetFolders(data, cacheFolder);
}

}  // namespace
