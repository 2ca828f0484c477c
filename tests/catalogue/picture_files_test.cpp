/*
 * Checks how a picture's version is kept in a side file next to it: without one the picture counts
 * as version 1, and a stored version also serves requests for lower ones.
 */
#include "catalogue/picture_files.h"

#include <gtest/gtest.h>

#include "store_fixtures.h"

namespace {

using PictureFilesTest = FreshStoreTest;

TEST_F(PictureFilesTest, AFileIsCurrentForTheVersionItWasFetchedForAndEarlierOnes) {
    const std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(PictureFiles::IsCurrent("thumb_1", 1)) << "no file";
    FileSystem::WriteAllBytes(Data("thumb_1"), bytes);
    EXPECT_TRUE(PictureFiles::IsCurrent("thumb_1", 1)) << "a file of an earlier release: version 1";
    EXPECT_FALSE(PictureFiles::IsCurrent("thumb_1", 2));
    PictureFiles::Store("thumb_1", 3, bytes);
    EXPECT_EQ(FileSystem::ReadAllText(Data("thumb_1.version")), "3");
    for (const auto& [version, current] : {std::pair{1, true}, {3, true}, {4, false}})
        EXPECT_EQ(PictureFiles::IsCurrent("thumb_1", version), current) << version;
    // A side file that does not read counts as the first version.
    for (const char* damaged : {"", "x3", "3 ", "99999999999999"}) {
        // The whole text must be a number that fits: "3 " fails on its trailing space, the last
        // one on its size.
        FileSystem::WriteAllText(Data("thumb_1.version"), damaged);
        EXPECT_EQ(PictureFiles::StoredVersion("thumb_1"), 1) << '"' << damaged << '"';
    }
    // The damaged side file is still there, so this store has to remove it.
    PictureFiles::Store("thumb_1", 1, bytes);
    EXPECT_FALSE(FileSystem::Exists(Data("thumb_1.version"))) << "version 1 needs no side file";
    PictureFiles::Store("thumb_1", 2, bytes);
    // Version 2 left a side file, which must go with the picture.
    PictureFiles::Delete("thumb_1");
    EXPECT_TRUE(DataFiles().empty());
}

}  // namespace
