/*
 * Checks the saved points of unfinished pictures, one per picture, against a real data folder that
 * the fixture provides. Save, Merge and Clear change the files, Find and All read them back, and
 * savedAt decides which of two points for a picture stays. Further tests damage a file by hand, or
 * kill a saving process at random moments, and then read what is left on disk.
 */
#include "catalogue/resume_points.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "store_fixtures.h"

namespace {

// The rotation's squares add up to 1; one of all zeros is refused as damaged further down. Three
// pieces get the depths -0.5, -0.25 and 0, values a float holds exactly, so points can be compared
// for equality after a round trip.
ResumePoint Point(int32_t id, int64_t at, int32_t version = 1, size_t pieces = 3) {
    ResumePoint p;
    p.itemID = id;
    p.version = version;
    p.rotation = {0.5f, 0.5f, -0.5f, 0.5f};
    for (size_t i = 0; i < pieces; ++i) p.depths.push_back(static_cast<float>(i) * 0.25f - 0.5f);
    p.savedAt = at;
    return p;
}

using ResumePointsTest = FreshStoreTest;

TEST_F(ResumePointsTest, APointComesBackForItsPictureAndVersionOnly) {
    EXPECT_FALSE(ResumePoints::Find(7, 1));
    ASSERT_TRUE(ResumePoints::Save(Point(7, 100, 2)));
    ASSERT_TRUE(ResumePoints::Save(Point(8, 100)));
    EXPECT_EQ(ResumePoints::Find(7, 2), Point(7, 100, 2));
    EXPECT_FALSE(ResumePoints::Find(7, 1)) << "a newer version of the picture is another cloud";
    // A later save replaces the picture's point, whatever its version.
    ASSERT_TRUE(ResumePoints::Save(Point(7, 200, 3)));
    EXPECT_FALSE(ResumePoints::Find(7, 2));
    EXPECT_TRUE(ResumePoints::Find(7, 3));
    // An earlier one (another game on the folder, behind) does not.
    ASSERT_TRUE(ResumePoints::Save(Point(7, 150, 2)));
    // Save returned true although it stored nothing new: the point at 200 stays over the one at
    // 150.
    EXPECT_EQ(ResumePoints::Find(7, 3)->savedAt, 200);

    ASSERT_TRUE(ResumePoints::Clear(7));
    EXPECT_FALSE(ResumePoints::Find(7, 3));
    EXPECT_TRUE(ResumePoints::Find(8, 1));
    ASSERT_TRUE(ResumePoints::Clear(8));
    EXPECT_EQ(DataFiles(), std::vector<std::string>{}) << "no point, no file";
}

TEST_F(ResumePointsTest, OnlyTheMostRecentPicturesAreKept) {
    // Ids and times run together from 0 to MAX_POINTS + 4, so the five oldest, 0 to 4, have to go.
    // Picture 4 is the last one dropped and 5 the oldest one kept.
    for (int i = 0; i < static_cast<int>(ResumePoints::MAX_POINTS) + 5; ++i)
        ASSERT_TRUE(ResumePoints::Save(Point(i, i)));
    EXPECT_EQ(ResumePoints::All().size(), ResumePoints::MAX_POINTS);
    EXPECT_FALSE(ResumePoints::Find(4, 1));
    EXPECT_TRUE(ResumePoints::Find(5, 1));
}

TEST_F(ResumePointsTest, ADamagedFileIsSetAsideAndTheNextSaveStartsClean) {
    // Each text is put in picture 1's file. Two points that are valid by themselves are damage
    // too, since a file holds the point of one picture.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut short", ResumePoints::Serialize({Point(1, 5)}).substr(0, 40)},
        {"two points", ResumePoints::Serialize({Point(1, 5), Point(2, 6)})},
        {"not json", "\x01\x02garbage"},
        {"another format", R"({"format": 9, "points": []})"},
        {"no rotation",
         R"({"format":1,"points":[{"itemID":1,"version":1,"rotation":[0,0,0,0],"depths":[],"savedAt":1}]})"},
        {"depth no number",
         R"({"format":1,"points":[{"itemID":1,"version":1,"rotation":[1,0,0,0],"depths":["x"],"savedAt":1}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied so that a .corrupt file from the case before cannot satisfy the
        // check.
        std::filesystem::remove_all(FileSystem::DataFolder());
        FileSystem::WriteAllText(Data(ResumePoints::FileName(1)), c.text);
        EXPECT_FALSE(ResumePoints::Find(1, 1));
        EXPECT_TRUE(FileSystem::Exists(Data(ResumePoints::FileName(1) + ".corrupt")));
        ASSERT_TRUE(ResumePoints::Save(Point(2, 1)));
        EXPECT_TRUE(ResumePoints::Find(2, 1));
    }
}

TEST_F(ResumePointsTest, MergeKeepsTheLaterPointOfEachPicture) {
    ASSERT_TRUE(ResumePoints::Save(Point(1, 10)));
    ASSERT_TRUE(ResumePoints::Save(Point(2, 50)));
    // Picture 1 takes the incoming point (20 over 10), picture 2 keeps its own (50 over 40) and so
    // stays at version 1, and picture 3 is new.
    ASSERT_TRUE(ResumePoints::Merge({Point(1, 20, 4), Point(2, 40, 4), Point(3, 1)}));
    EXPECT_TRUE(ResumePoints::Find(1, 4));
    EXPECT_TRUE(ResumePoints::Find(2, 1));
    EXPECT_TRUE(ResumePoints::Find(3, 1));
}

// A child saves turn after turn, telling the parent each turn once its save returned, and is killed
// at a random moment: the file must always read and hold a turn no older than the last one told.
TEST_F(ResumePointsTest, APointSurvivesAKillAtAnyMoment) {
    std::mt19937 random(29);
    int checked = 0;
    int64_t highest = 0;
    for (int round = 0; round < 200; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Turns serve as savedAt and must keep rising across rounds, because an older point does
        // not replace a stored one.
        const int64_t start = highest + 1;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            for (int64_t turn = start;; ++turn) {
                // Pieces of many pictures, so the file is large enough for a kill to fall mid-write.
                if (!ResumePoints::Save(Point(static_cast<int32_t>(turn % 3), turn, 1, 2000))) _exit(4);
                // Sent only after Save returned, so a number in the pipe stands for a finished
                // save. The child leaves by _exit so that it does not run the parent's test
                // cleanup.
                if (write(fds[1], &turn, sizeof turn) != sizeof turn) _exit(5);
            }
        }
        // With its own write end still open, the parent would never see the end of the pipe and
        // the read loop below would hang.
        close(fds[1]);
        usleep(static_cast<useconds_t>(random() % 30000));
        kill(child, SIGKILL);
        int status = 0;
        // Once the child is reaped nothing writes to the folder any more, and the turns it sent
        // can still be read from the pipe.
        waitpid(child, &status, 0);
        int64_t told = 0, turn = 0;
        while (read(fds[0], &turn, sizeof turn) == sizeof turn) told = turn;
        close(fds[0]);

        const std::vector<ResumePoint> points = ResumePoints::All();
        for (const std::string& name : DataFiles()) ASSERT_FALSE(name.ends_with(".corrupt")) << round << " " << name;
        // Killed before it told of any save, so this round has nothing to compare.
        if (told == 0) continue;
        int64_t newest = 0;
        for (const ResumePoint& p : points) {
            ASSERT_EQ(p.depths.size(), 2000u) << round;
            newest = std::max(newest, p.savedAt);
        }
        // The newest may be above the told turn: the kill can fall between a finished save and its
        // message.
        ASSERT_GE(newest, told) << "round " << round << ": a turn written and told was lost";
        highest = newest;
        ++checked;
    }
    EXPECT_GT(checked, 100) << "too few kills fell after a first save: the test proved little";
}

}  // namespace
