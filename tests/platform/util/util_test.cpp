#include <gtest/gtest.h>

#include <zlib.h>

#include <array>

#include "hostile_images.h"
#include "platform/core/log.h"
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

// Catalogue images are judged by their header: past a few thousand pixels a side, or past their
// pixel budget, they are refused undecoded (a decompression bomb costs nothing), and what is taken
// is scaled down to what a texture may hold. Bytes, cached files and the thumbnail for saving alike.
TEST_F(UtilTest, CatalogueImagesAreBoundedByTheirHeader) {
    struct Case {
        uint32_t width, height;
        int keptWidth, keptHeight;  // 0: refused
    };
    const Case cases[] = {
        {8192, 8192, 0, 0},      // 82 KB, 256 MiB decoded
        {4097, 16, 0, 0},        // too long a side
        {1025, 1024, 0, 0},      // sides within, too many pixels
        {1024, 1024, 512, 512},  // taken, at half the size
        {1024, 513, 512, 257},   // just over the texture's budget: halved
        {4096, 128, 4096, 128},  // exactly the budget: as it is
        {720, 360, 720, 360},    // the demo's banners
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::vector<uint8_t> png = FlatGreyPng(c.width, c.height, 0x60);
        FileSystem::WriteAllBytes(Data("thumb_9"), png);
        std::vector<std::string> logged;
        const Log::Sink previous =
            Log::SetSink([&logged](Log::Severity, std::string_view line) { logged.emplace_back(line); });
        const std::shared_ptr<Texture> textures[] = {Util::CreateSprite(png)->texture,
                                                     Util::CreateSprite(Data("thumb_9"))->texture,
                                                     Util::LoadTexture(Data("thumb_9"))};
        Log::SetSink(previous);
        for (const auto& t : textures) {
            ASSERT_TRUE(t);
            EXPECT_EQ(t->width, c.keptWidth);
            EXPECT_EQ(t->height, c.keptHeight);
            EXPECT_EQ(t->pixels.size(), static_cast<size_t>(c.keptWidth) * c.keptHeight * 4);
            EXPECT_LE(t->pixels.size(), static_cast<size_t>(Util::MAX_TEXTURE_PIXELS) * 4);
            if (c.keptWidth) {
                EXPECT_EQ(t->Pixel(c.keptWidth - 1, c.keptHeight - 1)[0], 0x60);
                EXPECT_EQ(t->Pixel(c.keptWidth - 1, c.keptHeight - 1)[3], 255);
            }
        }
        EXPECT_EQ(logged.size(), c.keptWidth ? 0u : 3u);
        for (const std::string& line : logged) EXPECT_NE(line.find("over the limit"), std::string::npos) << line;
    }
    // The app's own resources are not the catalogue's: taken at their size.
    std::filesystem::create_directories(folder.path / "assets");
    FileSystem::WriteAllBytes((folder.path / "assets" / "big.png").string(), FlatGreyPng(2048, 2048));
    FileSystem::SetAssetsFolder((folder.path / "assets").string());
    EXPECT_EQ(Util::CreateSpriteFromResource("big.png")->texture->width, 2048);
}

// A scaled-down texel is the mean of its square, colours weighed by alpha, squares cut at the
// right and bottom edges; the same from RGBA, grey and JPEG sources.
TEST_F(UtilTest, ScaledDownTexelsAreTheMeanOfTheirSquare) {
    Texture source;
    source.width = 5;
    source.height = 3;
    source.pixels.assign(5 * 3 * 4, 0);
    auto set = [&](int x, int y, std::array<uint8_t, 4> v) {
        std::copy(v.begin(), v.end(), source.pixels.begin() + (static_cast<size_t>(y) * 5 + x) * 4);
    };
    set(0, 0, {255, 0, 0, 255});
    set(1, 0, {0, 0, 255, 255});
    set(0, 1, {9, 9, 9, 0});  // transparent: its colour counts for nothing
    set(4, 0, {10, 20, 30, 255});
    set(4, 2, {200, 100, 50, 100});
    ImageDecoder::Limits limits;
    limits.fitPixels = 6;  // 5 x 3 in steps of 2 is 3 x 2
    Texture t;
    std::string error;
    ASSERT_TRUE(ImageDecoder::Decode(PngEncoder::EncodeRgba(5, 3, source.pixels), t, error, limits)) << error;
    ASSERT_EQ(t.width, 3);
    ASSERT_EQ(t.height, 2);
    auto texel = [&t](int x, int y) {
        const uint8_t* p = t.Pixel(x, y);
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(texel(0, 0), (std::array<int, 4>{128, 0, 128, 128}));  // two opaque of four
    EXPECT_EQ(texel(1, 0), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(texel(2, 0), (std::array<int, 4>{10, 20, 30, 128}));    // a square of two pixels
    EXPECT_EQ(texel(2, 1), (std::array<int, 4>{200, 100, 50, 100}));  // of one

    // Grey and JPEG images go through a conversion a band at a time.
    ASSERT_TRUE(ImageDecoder::Decode(FlatGreyPng(7, 4, 0x33), t, error, limits)) << error;
    EXPECT_EQ(t.width, 3);  // steps of 3: in steps of 2, 7 x 4 would be 4 x 2
    EXPECT_EQ(t.height, 2);
    EXPECT_EQ(texel(0, 0), (std::array<int, 4>{0x33, 0x33, 0x33, 255}));
    EXPECT_EQ(texel(2, 1), (std::array<int, 4>{0x33, 0x33, 0x33, 255}));
    const Texture checker = Checker(64, 32);
    ASSERT_TRUE(ImageDecoder::Decode(ImageDecoder::EncodeJpeg(checker, 95), t, error,
                                     ImageDecoder::Limits{8192, 1 << 26, 32 * 16}))
        << error;
    EXPECT_EQ(t.width, 32);
    EXPECT_EQ(t.height, 16);
    EXPECT_EQ(texel(0, 0)[3], 255);
    EXPECT_NEAR(texel(2, 0)[0], 255, 4);  // within a white square of 8 x 8
    EXPECT_NEAR(texel(6, 0)[1], 20, 16);  // within a dark red one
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
