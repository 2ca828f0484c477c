#include <gtest/gtest.h>

#include <zlib.h>

#include "platform/core/screen.h"
#include "platform/image/image_decoder.h"
#include "platform/image/png_encoder.h"
#include "platform/util/util.h"
#include "store_fixtures.h"

namespace {

using UtilTest = FreshStoreTest;

TEST_F(UtilTest, CompressedTextFiles) {
    const std::string path = Data("data_7");
    Util::WriteCompressFile(path, "");
    const std::vector<uint8_t> empty = FileSystem::ReadAllBytes(path);
    ASSERT_GE(empty.size(), 18u);
    EXPECT_EQ(empty[0], 0x1F);  // a gzip member
    EXPECT_EQ(empty[1], 0x8B);
    EXPECT_EQ(Util::ReadCompressFile(path), "");

    const std::string json = R"({"dataList":[{"title":"Café Ünïcode 🎨"}]})";
    Util::WriteCompressFile(path, Util::EncodeAscii(json));
    EXPECT_EQ(Util::ReadCompressFile(path), R"({"dataList":[{"title":"Caf? ?n?code ?"}]})");
    const std::string big(300000, 'a');
    Util::WriteCompressFile(path, big);
    EXPECT_EQ(Util::ReadCompressFile(path), big);
}

TEST_F(UtilTest, CompressedFileFailures) {
    EXPECT_THROW(Util::ReadCompressFile(Data("missing")), CompressedFileError);
    FileSystem::WriteAllText(Data("plain"), "not gzip at all");
    EXPECT_THROW(Util::ReadCompressFile(Data("plain")), CompressedFileError);
    std::vector<uint8_t> truncated = Util::CompressGzip(std::string(10000, 'q'));
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(Util::DecompressGzip(truncated), CompressedFileError);
    // A bomb: 80 MiB of zeros squeezed into a few kilobytes is refused, not inflated.
    try {
        Util::DecompressGzip(Util::CompressGzip(std::string(80u << 20, '\0')));
        ADD_FAILURE() << "inflated past the limit";
    } catch (const CompressedFileError& e) {
        EXPECT_NE(std::string(e.what()).find("64 MiB"), std::string::npos);
    }
    // Bytes that are not UTF-8 read as replacement characters.
    EXPECT_EQ(Util::DecompressGzip(Util::CompressGzip("a\xFF"
                                                      "b")),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(TabletTest, DiagonalAndRatio) {
    struct Case {
        int w, h;
        float dpi;
        bool tablet;
    };
    const Case cases[] = {{1536, 2048, 264, true},
                          {2048, 1536, 264, true},
                          {1200, 1920, 240, false},
                          {1080, 2340, 100, false},
                          {800, 1280, 80, true}};
    for (const Case& c : cases) {
        Screen::width = c.w;
        Screen::height = c.h;
        Screen::dpi = c.dpi;
        EXPECT_EQ(Util::IsTablet(), c.tablet) << c.w << "x" << c.h << "@" << c.dpi;
    }
    Screen::width = 1536;
    Screen::height = 2048;
    Screen::dpi = 264;
    EXPECT_NEAR(Util::DeviceDiagonalSizeInInches(), 9.697, 1e-3);
}

Texture Checker(int width, int height) {
    Texture t;
    t.width = width;
    t.height = height;
    t.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &t.pixels[(static_cast<size_t>(y) * width + x) * 4];
            const bool white = (x / 8 + y / 8) % 2 == 0;
            p[0] = white ? 255 : 200;
            p[1] = white ? 255 : 20;
            p[2] = white ? 255 : 30;
            p[3] = x < 4 ? 128 : 255;
        }
    }
    return t;
}

TEST_F(UtilTest, PngAndJpegDecodeToTheirSizeAndPixels) {
    const Texture source = Checker(40, 24);
    const std::string png = Data("thumb_1");
    FileSystem::WriteAllBytes(png, PngEncoder::EncodeRgba(source.width, source.height, source.pixels));
    const std::shared_ptr<Sprite> sprite = Util::CreateSprite(png);
    ASSERT_TRUE(sprite->texture);
    const Texture& t = *sprite->texture;
    EXPECT_EQ(t.width, 40);
    EXPECT_EQ(t.height, 24);
    EXPECT_EQ(t.pixels, source.pixels);  // PNG is lossless, alpha included
    EXPECT_EQ(t.wrapMode, TextureWrapMode::Clamp);
    EXPECT_EQ(t.filterMode, FilterMode::Point);
    EXPECT_TRUE(t.final);
    EXPECT_EQ(sprite->rect.width, 40);
    EXPECT_EQ(sprite->rect.height, 24);
    EXPECT_EQ(sprite->pivotX, 0.5f);
    EXPECT_EQ(sprite->pixelsPerUnit, 100.0f);

    const std::vector<uint8_t> jpeg = ImageDecoder::EncodeJpeg(source, 95);
    ASSERT_FALSE(jpeg.empty());
    FileSystem::WriteAllBytes(Data("image_1"), jpeg);
    const std::shared_ptr<Texture> photo = Util::LoadTexture(Data("image_1"));
    EXPECT_EQ(photo->width, 40);
    EXPECT_EQ(photo->height, 24);
    const uint8_t* red = photo->Pixel(12, 4);    // inside a dark red square
    const uint8_t* white = photo->Pixel(20, 4);  // inside a white one
    EXPECT_NEAR(red[0], 200, 24);
    EXPECT_NEAR(red[1], 20, 24);
    EXPECT_GT(white[1], 230);
    EXPECT_EQ(white[3], 255);  // JPEG has no alpha
}

TEST_F(UtilTest, BadAndOversizedImagesGiveAnEmptyTexture) {
    EXPECT_EQ(Util::CreateSprite(std::vector<uint8_t>{1, 2, 3})->texture->width, 0);
    // A PNG header that claims 10000 x 10 pixels is refused before any decoding.
    std::vector<uint8_t> huge = PngEncoder::EncodeRgba(1, 1, {0, 0, 0, 0});
    huge[16] = 0;
    huge[17] = 0;
    huge[18] = 0x27;
    huge[19] = 0x10;  // width 10000
    int w = 0, h = 0;
    ASSERT_TRUE(ImageDecoder::ReadSize(huge, w, h));
    EXPECT_EQ(w, 10000);
    Texture t;
    std::string error;
    EXPECT_FALSE(ImageDecoder::Decode(huge, t, error));
    EXPECT_NE(error.find("8192"), std::string::npos);
    EXPECT_EQ(Util::CreateSprite(huge)->texture->width, 0);
}

TEST_F(UtilTest, SpritesFromTheAssetsFolder) {
    const Texture source = Checker(8, 8);
    std::filesystem::create_directories(folder.path / "assets" / "icons");
    FileSystem::WriteAllBytes((folder.path / "assets" / "icons" / "dot.png").string(),
                              PngEncoder::EncodeRgba(8, 8, source.pixels));
    FileSystem::SetAssetsFolder((folder.path / "assets").string());
    EXPECT_EQ(Util::CreateSpriteFromResource("icons/dot.png")->texture->width, 8);
    EXPECT_THROW(Util::CreateSpriteFromResource("icons/none.png"), FileError);
}

}  // namespace
