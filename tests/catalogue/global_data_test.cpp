#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <random>

#include "store_fixtures.h"
#include "tiny_volume.h"

namespace {

GameData Picture(int id) {
    GameData g;
    g.itemID = id;
    return g;
}

using GlobalDataTest = FreshStoreTest;

TEST_F(GlobalDataTest, InitWithoutFilesCreatesNothing) {
    EXPECT_FALSE(GlobalData::IsGameFinished(5));  // before any load
    GlobalData::InitGlobalData();
    EXPECT_TRUE(GlobalData::gameFinishedDataList->dataList.empty());
    EXPECT_TRUE(GlobalData::localBonusDataList->dataList.empty());
    EXPECT_TRUE(GlobalData::cacheDataList->dataCaches.empty());
    EXPECT_FALSE(GlobalData::IsGameFinished(5));
    EXPECT_TRUE(DataFiles().empty());
}

TEST_F(GlobalDataTest, FinishedListFileRules) {
    GlobalData::InitGlobalData();
    GlobalData::CacheNewGame(Picture(12));
    GlobalData::CacheNewGame(Picture(7));
    EXPECT_EQ(FileSystem::ReadAllText(Data("game_finished")), R"({"dataList":[12,7]})");
    // A known id writes nothing (the file is read again first, so the sentinel must be the same list).
    const std::string sentinel = R"({ "dataList": [12, 7] })";
    FileSystem::WriteAllText(Data("game_finished"), sentinel);
    GlobalData::CacheNewGame(Picture(7));
    EXPECT_EQ(FileSystem::ReadAllText(Data("game_finished")), sentinel);
    GlobalData::CacheNewGame(Picture(3));
    EXPECT_TRUE(GlobalData::IsGameFinished(12));

    GlobalData::RemoveFromFinished(Picture(99));  // absent: nothing changes
    EXPECT_EQ(FileSystem::ReadAllText(Data("game_finished")), R"({"dataList":[12,7,3]})");
    GlobalData::RemoveFromFinished(Picture(12));
    GlobalData::RemoveFromFinished(Picture(3));
    EXPECT_EQ(FileSystem::ReadAllText(Data("game_finished")), R"({"dataList":[7]})");
    GlobalData::RemoveFromFinished(Picture(7));
    EXPECT_FALSE(FileSystem::Exists(Data("game_finished")));
    GlobalData::ResetForTests();
    GlobalData::InitGlobalData();
    EXPECT_TRUE(GlobalData::gameFinishedDataList->dataList.empty());
}

TEST_F(GlobalDataTest, ChangesBeforeAnyLoadKeepWhatIsOnDisk) {
    FileSystem::WriteAllText(Data("game_finished"), R"({"dataList":[1,2]})");
    GlobalData::CacheNewGame(Picture(3));  // the tutorial on a first launch, before the menu loads
    EXPECT_EQ(FileSystem::ReadAllText(Data("game_finished")), R"({"dataList":[1,2,3]})");
    GlobalData::ResetForTests();
    GlobalData::RemoveFromFinished(Picture(1));
    EXPECT_EQ(FileSystem::ReadAllText(Data("game_finished")), R"({"dataList":[2,3]})");
}

TEST_F(GlobalDataTest, DamagedFilesStartEmptyAndAreKeptAside) {
    FileSystem::WriteAllText(Data("game_finished"), "{\"dataList\": [1, 2");
    FileSystem::WriteAllText(Data("bonus.json"), "\xEF\xBB\xBF{\"dataList\": 5}");
    FileSystem::WriteAllText(Data("data_cache.json"), "");
    GlobalData::InitGlobalData();
    EXPECT_TRUE(GlobalData::gameFinishedDataList->dataList.empty());
    EXPECT_TRUE(GlobalData::localBonusDataList->dataList.empty());
    EXPECT_TRUE(GlobalData::cacheDataList->dataCaches.empty());
    EXPECT_EQ(DataFiles(),
              (std::vector<std::string>{"bonus.json.corrupt", "data_cache.json.corrupt", "game_finished.corrupt"}));
    EXPECT_EQ(FileSystem::ReadAllText(Data("game_finished.corrupt")), "{\"dataList\": [1, 2");
}

// A second damage in a later run keeps the first one's copy; the store tells once what it set aside.
TEST_F(GlobalDataTest, EveryDamagedCopyIsKeptAndToldOnce) {
    for (const char* damage : {"{\"dataList\": [1, 2", "[[["}) {
        FileSystem::WriteAllText(Data("game_finished"), damage);
        GlobalData::ResetForTests();
        GlobalData::InitGlobalData();
    }
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"game_finished.corrupt", "game_finished.corrupt.1"}));
    EXPECT_EQ(FileSystem::ReadAllText(Data("game_finished.corrupt")), "{\"dataList\": [1, 2");
    EXPECT_EQ(FileSystem::ReadAllText(Data("game_finished.corrupt.1")), "[[[");
    EXPECT_EQ(GlobalData::TakeSetAside(), std::vector<std::string>{Data("game_finished.corrupt.1")});
    EXPECT_TRUE(GlobalData::TakeSetAside().empty());
}

// A change of the finished list that cannot be written says why; the list in memory has it.
TEST_F(GlobalDataTest, AFinishedListThatCannotBeWrittenSaysWhy) {
    enum class Storage { Fine, FolderInTheWay, Full, ReadOnly };
    struct Case {
        const char* caption;
        Storage storage;
        StoreFault fault;
    };
    const Case cases[] = {
        {"written", Storage::Fine, StoreFault::None},
        {"a folder where the file goes", Storage::FolderInTheWay, StoreFault::Unwritable},
        {"full storage", Storage::Full, StoreFault::StorageFull},
        {"read-only storage", Storage::ReadOnly, StoreFault::ReadOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        std::filesystem::remove_all(FileSystem::DataFolder());
        std::filesystem::create_directories(FileSystem::DataFolder());
        FileSystem::WriteAllText(Data("game_finished"), R"({"dataList":[1,2]})");
        GlobalData::ResetForTests();
        GlobalData::InitGlobalData();
        std::optional<TinyVolume> volume;
        if (c.storage == Storage::FolderInTheWay) {
            FileSystem::Delete(Data("game_finished"));
            std::filesystem::create_directories(std::filesystem::path(Data("game_finished")) / "in the way");
        } else if (c.storage != Storage::Fine) {
            volume.emplace(FileSystem::DataFolder());
            if (!volume->mounted) GTEST_SKIP() << "no tmpfs can be mounted here";
            if (c.storage == Storage::Full)
                volume->Fill();
            else
                ASSERT_TRUE(volume->MakeReadOnly());
        }
        EXPECT_EQ(GlobalData::CacheNewGame(Picture(3)), c.fault);
        EXPECT_TRUE(GlobalData::IsGameFinished(3));
        EXPECT_EQ(GlobalData::CacheNewGame(Picture(3)), StoreFault::None) << "nothing changed";
        EXPECT_EQ(GlobalData::RemoveFromFinished(Picture(1)), c.fault);
        EXPECT_FALSE(GlobalData::IsGameFinished(1));
    }
}

// A file the system refuses to read (here: no permission, for a user who is not root) is not
// damaged content: it stays where it is, nothing is written over it, and the pictures finished in
// the meantime join it once it reads again.
TEST_F(GlobalDataTest, AFileThatCannotBeReadIsKeptAndNotWrittenOver) {
    constexpr uid_t NOBODY = 65534;
    const std::string finished = Data("game_finished"), bonus = Data("bonus.json");
    FileSystem::WriteAllText(finished, R"({"dataList":[1,2]})");
    FileSystem::WriteAllText(bonus, "\xEF\xBB\xBF{\"dataList\":[]}");
    std::filesystem::permissions(FileSystem::DataFolder(), std::filesystem::perms::all);
    const bool root = geteuid() == 0;
    for (const std::string& file : {finished, bonus}) {
        if (root) {
            ASSERT_EQ(chown(file.c_str(), NOBODY, NOBODY), 0);
        }
        std::filesystem::permissions(file, std::filesystem::perms::none);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Root reads anything: the check runs as an ordinary user.
        if (root && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(10);
        GlobalData::ResetForTests();
        GlobalData::InitGlobalData();
        if (FileSystem::Exists(finished + ".corrupt") || !FileSystem::Exists(finished)) _exit(11);
        GlobalData::CacheNewGame(Picture(3));
        GlobalData::localBonusDataList->dataList.push_back(Picture(9));
        GlobalData::SaveLocalBonus();
        if (!GlobalData::IsGameFinished(3)) _exit(12);
        // The disk comes back: the next change reads the file again and keeps both.
        std::filesystem::permissions(finished,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        GlobalData::CacheNewGame(Picture(4));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "10: could not drop root, 11: the file was moved, 12: progress not kept";
    std::filesystem::permissions(bonus, std::filesystem::perms::owner_all);
    EXPECT_EQ(FileSystem::ReadAllText(finished), R"({"dataList":[1,2,3,4]})");
    EXPECT_EQ(FileSystem::ReadAllText(bonus), "\xEF\xBB\xBF{\"dataList\":[]}") << "written over while unreadable";
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"bonus.json", "game_finished"}));
}

// Several processes on one data folder, each with the store loaded before the others wrote: every
// picture any of them finished or received is in the files at the end, and every claim.
TEST_F(GlobalDataTest, WritersInSeveralProcessesLoseNothingOfEachOther) {
    constexpr int WRITERS = 6, EACH = 20;
    std::vector<pid_t> children;
    for (int w = 0; w < WRITERS; ++w) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            GlobalData::ResetForTests();
            GlobalData::InitGlobalData();
            for (int i = 0; i < EACH; ++i) {
                const int id = 1000 * (w + 1) + i;
                GlobalData::CacheNewGame(Picture(id));
                GlobalData::AddLocalBonus({Picture(id)});
                if (!GlobalData::SaveLocalBonus()) _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    GlobalData::ResetForTests();
    GlobalData::InitGlobalData();
    EXPECT_EQ(GlobalData::gameFinishedDataList->dataList.size(), size_t{WRITERS * EACH});
    EXPECT_EQ(GlobalData::localBonusDataList->dataList.size(), size_t{WRITERS * EACH});
    for (int w = 0; w < WRITERS; ++w)
        for (int i = 0; i < EACH; ++i) EXPECT_TRUE(GlobalData::IsGameFinished(1000 * (w + 1) + i));
}

TEST_F(GlobalDataTest, BonusListIsWrittenWithAByteOrderMarkAndReadEitherWay) {
    GlobalData::InitGlobalData();
    GlobalData::localBonusDataList->dataList.push_back(Picture(77));
    GlobalData::SaveLocalBonus();
    const std::string text = FileSystem::ReadAllText(Data("bonus.json"));
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    GlobalData::ResetForTests();
    GlobalData::InitGlobalData();
    ASSERT_EQ(GlobalData::localBonusDataList->dataList.size(), 1u);
    EXPECT_EQ(GlobalData::localBonusDataList->dataList[0].itemID, 77);
    FileSystem::WriteAllText(Data("bonus.json"), text.substr(3));
    GlobalData::ResetForTests();
    GlobalData::InitGlobalData();
    EXPECT_EQ(GlobalData::localBonusDataList->dataList.size(), 1u);
}

// Bonus pictures are kept once each: a file from a version that added a whole list for every claim
// reads back with each picture once, and an addition brings only the pictures not there yet.
TEST_F(GlobalDataTest, BonusPicturesAreKeptOnceEach) {
    GameDataList repeated;
    for (int round = 0; round < 3; ++round)
        for (int id : {71, 72, 73}) repeated.dataList.push_back(Picture(id));
    FileSystem::WriteAllText(Data("bonus.json"), "\xEF\xBB\xBF" + ToJson(repeated));
    GlobalData::InitGlobalData();
    const auto ids = [] {
        std::vector<int> out;
        for (const GameData& g : GlobalData::localBonusDataList->dataList) out.push_back(g.itemID);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<int>{71, 72, 73}));
    EXPECT_EQ(GlobalData::AddLocalBonus({Picture(72), Picture(8), Picture(9), Picture(8)}), 2u);
    EXPECT_EQ(ids(), (std::vector<int>{8, 9, 71, 72, 73}));
    EXPECT_EQ(GlobalData::AddLocalBonus({Picture(71)}), 0u);
    EXPECT_TRUE(GlobalData::SaveLocalBonus());
    GlobalData::ResetForTests();
    GlobalData::InitGlobalData();
    EXPECT_EQ(ids(), (std::vector<int>{8, 9, 71, 72, 73}));
}

// A write that fails is told to the caller; what is in memory stays.
TEST_F(GlobalDataTest, ASaveOfTheBonusListThatFailsSaysSo) {
    GlobalData::InitGlobalData();
    GlobalData::AddLocalBonus({Picture(5)});
    std::filesystem::create_directories(std::filesystem::path(Data("bonus.json")) / "in the way");
    const uint64_t revision = GlobalData::bonusRevision;
    EXPECT_FALSE(GlobalData::SaveLocalBonus());
    EXPECT_EQ(GlobalData::localBonusDataList->dataList.size(), 1u);
    EXPECT_GT(GlobalData::bonusRevision, revision);
    std::filesystem::remove_all(Data("bonus.json"));
    EXPECT_TRUE(GlobalData::SaveLocalBonus());
}

TEST_F(GlobalDataTest, CacheStamps) {
    const Category animals{"Animals", 7, "http://c/animals.json", false, false};
    const Category birds{"Birds", 8, "http://c/birds.json", false, false};
    Clock::Set(DateTime{2026, 3, 5, 10, 0, 0});
    GlobalData::InitGlobalData();
    EXPECT_FALSE(GlobalData::GetCacheTime(animals));  // no stamp
    GlobalData::CacheNewCategory(animals);
    Clock::Set(DateTime{2026, 3, 5, 11, 30, 15});
    const int64_t later = Clock::UtcSeconds();
    GlobalData::CacheNewCategory(animals);
    GlobalData::CacheNewCategory(birds);
    EXPECT_EQ(GlobalData::cacheDataList->dataCaches.size(), 2u);
    EXPECT_EQ(GlobalData::GetCacheTime(animals), later);
    const std::string stamp = std::to_string(later);
    EXPECT_EQ(FileSystem::ReadAllText(Data("data_cache.json")),
              R"({"dataCaches":[{"fileName":")" + animals.GetFileName() + R"(","dateTime":")" + stamp + R"("},)" +
                  R"({"fileName":")" + birds.GetFileName() + R"(","dateTime":")" + stamp + R"("}]})");
    // A damaged stamp reads as no stamp.
    GlobalData::cacheDataList->dataCaches[0].dateTime = "05/03/2026 11:30";
    EXPECT_FALSE(GlobalData::GetCacheTime(animals));
}

// Fresh only for a stamp of ours, in the past and less than the period ago; a stamps file of an
// earlier version reads, and its stamps count as none.
TEST_F(GlobalDataTest, ACacheIsFreshOnlyForAKnownAgeWithinThePeriod) {
    const Category sea{"Sea", 11, "http://c/sea.json", false, false};
    const DateTime now{2026, 3, 5, 10, 0, 0};
    struct Case {
        const char* caption;
        std::string fileName;
        std::string dateTime;  // "" for seconds `ago` before now
        int64_t ago;
        bool fresh;
    };
    const Case cases[] = {
        {"stamped just now", sea.GetFileName(), "", 0, true},
        {"stamped 59 minutes ago", sea.GetFileName(), "", 59 * 60, true},
        {"stamped 61 minutes ago", sea.GetFileName(), "", 61 * 60, false},
        {"stamped a minute ahead: the clock was set back since", sea.GetFileName(), "", -60, false},
        {"stamped a day ahead: a demo's later day", sea.GetFileName(), "", -86400, false},
        {"another list's stamp", Category{"Sea", 11, "http://d/sea.json", false, false}.GetFileName(), "", 60, false},
        {"an earlier version's: local time, under the id", "data_11", "2026/03/05 09:50:00", 0, false},
        {"local time under the new name", sea.GetFileName(), "2026/03/05 09:50:00", 0, false},
        {"not a number", sea.GetFileName(), "17726e5", 0, false},
        {"empty", sea.GetFileName(), "-", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        GlobalData::ResetForTests();
        Clock::Set(now);
        DataCacheDataList stamps;
        const std::string text = c.dateTime.empty() ? std::to_string(Clock::UtcSeconds() - c.ago) : c.dateTime;
        stamps.dataCaches.push_back(DataCache{c.fileName, text == "-" ? "" : text});
        FileSystem::WriteAllText(Data("data_cache.json"), ToJson(stamps));
        GlobalData::InitGlobalData();
        EXPECT_EQ(GlobalData::IsCacheFresh(sea, 60), c.fresh);
    }
}

// A child writes the finished list and the settings store over and over and is killed at a random
// moment; whatever it was doing, each file must still hold a whole old or new version.
TEST_F(GlobalDataTest, FilesSurviveAKillMidWrite) {
    std::mt19937 random(99);
    size_t written = 0;
    int checked = 0;
    size_t lastPadding = 0;
    for (int round = 0; round < 300; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                GlobalData::ResetForTests();
                SettingsStore::Reload();
                GlobalData::InitGlobalData();
                for (int id = 0;; ++id) {
                    GlobalData::CacheNewGame(Picture(id));
                    SettingsStore::SetInt("counter", id);
                    SettingsStore::SetString("padding", std::string(static_cast<size_t>(id % 4096), 'x'));
                    SettingsStore::Save();
                }
            } catch (...) {
            }
            _exit(3);  // never back into the test runner
        }
        usleep(static_cast<useconds_t>(random() % 20000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);

        if (FileSystem::Exists(Data("game_finished"))) {
            const auto ids = FromJson<GameFinishedDataList>(FileSystem::ReadAllText(Data("game_finished"))).dataList;
            for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], static_cast<int32_t>(i)) << "round " << round;
            written = ids.size();
            ++checked;
        }
        SettingsStore::Reload();
        if (FileSystem::Exists(Data(SettingsStore::FILE_NAME))) {
            ASSERT_FALSE(FileSystem::Exists(Data(std::string(SettingsStore::FILE_NAME) + ".corrupt"))) << round;
            // Each change is written as it is made: the kill may fall between the counter and its padding,
            // which is then still the one before (of the last round, for a counter of 0).
            const int counter = SettingsStore::GetInt("counter", -1);
            const size_t padding = SettingsStore::GetString("padding").size();
            const size_t before = counter > 0 ? static_cast<size_t>((counter - 1) % 4096) : lastPadding;
            ASSERT_TRUE(padding == static_cast<size_t>(counter % 4096) || padding == before)
                << "round " << round << ": counter " << counter << ", padding " << padding;
            lastPadding = padding;
        }
    }
    // Writes are slow (each one is flushed to disk), more so on a busy machine: what matters is that
    // many kills landed while files existed and were being rewritten.
    EXPECT_GT(written, 3u) << "the child hardly wrote anything: the test proved nothing";
    EXPECT_GT(checked, 150) << "too few rounds found a file to check";
    // Interrupted writes may leave a temporary file behind, but never a damaged real one.
    for (const std::string& name : DataFiles()) {
        EXPECT_TRUE(name == "game_finished" || name == SettingsStore::FILE_NAME || name.rfind(".", 0) == 0) << name;
    }
}

}  // namespace
