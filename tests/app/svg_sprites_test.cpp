#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/svg_sprites.h"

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

}  // namespace
