/*
 * Runs the desktop gallery and share backends against real files in a temporary folder, and checks
 * the name filters in front of them. The fixture points the data, cache and pictures folders into
 * that folder and installs the gallery backend; saves and shares go through the static Gallery and
 * ShareSheet calls, and the tests read back what landed on disk. The last test uses a recording
 * backend to count the requests that got through. Backends are process-wide, so they are taken out
 * again after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/backends/sdl_gl/desktop_services.h"
#include "platform/core/file_system.h"
#include "platform/image/image_decoder.h"
#include "platform/image/texture.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Pixel i is (40i, 255 - 40i, 7, 255), so the last one is (200, 55, 7, 255). All six differ, so
// swapped rows, columns or colour channels show up when the decoded pixels are compared.
Texture Checker() {
    Texture t;
    t.width = 3;
    t.height = 2;
    for (int i = 0; i < 6; ++i) t.pixels.insert(t.pixels.end(), {uint8_t(i * 40), uint8_t(255 - i * 40), 7, 255});
    return t;
}

class DesktopServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileSystem::SetFolders((folder.path / "data").string(), (folder.path / "cache").string());
        // The final 1 overwrites a value inherited from the user's session, which would otherwise
        // send the pictures to a real folder.
        setenv("XDG_PICTURES_DIR", (folder.path / "pictures").c_str(), 1);
        Gallery::SetBackend(std::make_unique<DesktopGallery>());
    }
    void TearDown() override {
        unsetenv("XDG_PICTURES_DIR");
        Gallery::SetBackend(nullptr);
        ShareSheet::SetBackend(nullptr);
    }
    TempFolder folder;
};

TEST_F(DesktopServicesTest, SavingToTheGalleryWritesADecodablePngInTheAlbum) {
    ASSERT_TRUE(Gallery::HasWritePermission());
    std::string first, second, error;
    ASSERT_TRUE(Gallery::SaveImage(Checker(), "Shardlume", "image_{0}.png", first, error)) << error;
    ASSERT_TRUE(Gallery::SaveImage(Checker(), "Shardlume", "image_{0}.png", second, error)) << error;
    EXPECT_NE(first, second) << "a second save in the same second keeps the first";
    EXPECT_EQ(fs::path(first).parent_path(), folder.path / "pictures" / "Shardlume");
    EXPECT_TRUE(fs::path(first).filename().string().starts_with("image_20"));
    Texture decoded;
    ASSERT_TRUE(ImageDecoder::Decode(FileSystem::ReadAllBytes(first), decoded, error)) << error;
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    // PNG is lossless, so the pixels must match exactly, without a tolerance.
    EXPECT_EQ(decoded.pixels, Checker().pixels);
    EXPECT_FALSE(Gallery::SaveImage(Texture{}, "Shardlume", "image_{0}.png", first, error));
}

// Album names come from settings: whatever they hold, the picture stays inside the pictures folder.
TEST_F(DesktopServicesTest, AnAlbumNameCannotLeaveThePicturesFolder) {
    // Replacement is one character for one: in "../../etc" the leading dots and both slashes
    // become underscores, while the inner dots stay because they no longer form a path step. An
    // empty name falls back to the second argument.
    const std::pair<const char*, const char*> cases[] = {
        {"..", "__"},
        {"../../etc", "___.._etc"},
        {"a/b", "a_b"},
        {".hidden", "_hidden"},
        {"", "Shardlume"},
        {"line\nbreak", "line_break"},
        {"Mes images", "Mes images"},
    };
    for (const auto& [album, plain] : cases) {
        SCOPED_TRACE(album);
        EXPECT_EQ(Gallery::PlainName(album, "Shardlume"), plain);
        std::string saved, error;
        ASSERT_TRUE(Gallery::SaveImage(Checker(), album, "image_{0}.png", saved, error)) << error;
        // The file's folder is the album and the album's parent must be the pictures folder; a
        // separator or ".." that got through would shift this.
        EXPECT_EQ(fs::path(saved).parent_path().parent_path(), folder.path / "pictures");
    }
}

TEST_F(DesktopServicesTest, SharingLeavesTheFileAndTheTextInTheCacheAndNoAppIsInstalled) {
    auto sheet = std::make_unique<DesktopShareSheet>();
    // Set before the move, which leaves this pointer null.
    sheet->openFolder = false;
    ShareSheet::SetBackend(std::move(sheet));
    const auto picture = folder.Write("shared img.png", "png bytes");
    std::string error;
    ASSERT_TRUE(ShareSheet::Share({picture.string(), "Shardlume", "Look what I made", ""}, error)) << error;
    const fs::path out = DesktopShareSheet::ShareFolder();
    EXPECT_EQ(FileSystem::ReadAllText((out / "shared img.png").string()), "png bytes");
    EXPECT_EQ(FileSystem::ReadAllText((out / "share.txt").string()), "Shardlume\n\nLook what I made\n");
    EXPECT_FALSE(ShareSheet::IsAppInstalled("com.instagram.android"));
    EXPECT_FALSE(ShareSheet::Share({picture.string(), "", "", "com.instagram.android"}, error));
    EXPECT_NE(error.find("not installed"), std::string::npos);
}

TEST(ShareSheetTest, OnlyPackageNamesAreHandedOn) {
    RecordingShareSheet* sheet = new RecordingShareSheet;
    // The malformed name is listed as installed on purpose: a false answer for it can then come
    // only from the name check, not from the lookup.
    sheet->installed = {"com.instagram.android", "x;rm -rf ~"};
    ShareSheet::SetBackend(std::unique_ptr<ShareSheetBackend>(sheet));
    // Parts between dots must not be empty or begin with a digit, which rules out "com..app",
    // "com." and "com.2app".
    const std::pair<const char*, bool> cases[] = {
        {"com.instagram.android", true},
        {"a.b_c.d2", true},
        {"x;rm -rf ~", false},
        {"../app", false},
        {"com..app", false},
        {".com", false},
        {"com.", false},
        {"com.2app", false},
        {"", false},
    };
    for (const auto& [name, ok] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ShareSheet::IsPackageName(name), ok);
    }
    EXPECT_FALSE(ShareSheet::IsAppInstalled("x;rm -rf ~")) << "never asked of the system";
    std::string error;
    EXPECT_TRUE(ShareSheet::Share({"f", "s", "t", "com.instagram.android"}, error));
    EXPECT_FALSE(ShareSheet::Share({"f", "s", "t", "x;rm -rf ~"}, error));
    // Two shares were asked for and one recorded, so the refused one never reached the backend.
    EXPECT_EQ(sheet->shared.size(), 1u);
    ShareSheet::SetBackend(nullptr);
}

}  // namespace
