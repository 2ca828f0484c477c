#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/settings_keys.h"
#include "platform/core/log.h"
#include "store_fixtures.h"

namespace {

using PlatformFilesTest = FreshStoreTest;

TEST_F(PlatformFilesTest, WholeFileReadsAndAtomicWrites) {
    const std::string path = Data("notes");
    EXPECT_FALSE(FileSystem::Exists(path));
    EXPECT_THROW(FileSystem::ReadAllText(path), FileError);
    FileSystem::WriteAllText(path, "first");
    FileSystem::WriteAllText(path, "second, longer");
    EXPECT_EQ(FileSystem::ReadAllText(path), "second, longer");
    FileSystem::WriteAllBytes(path, {0, 1, 2, 255});
    EXPECT_EQ(FileSystem::ReadAllBytes(path), (std::vector<uint8_t>{0, 1, 2, 255}));
    // No temporary file is left beside it, and the file is readable by others as usual.
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"notes"}));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_TRUE(FileSystem::Delete(path));
    EXPECT_FALSE(FileSystem::Delete(path));
    // A write into a folder that does not exist fails with a message naming the file.
    try {
        FileSystem::WriteAllText((folder.path / "missing" / "x").string(), "y");
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("missing/x"), std::string::npos);
    }
}

// A folder where a file was expected is a file error like any other, naming the path and the reason.
TEST_F(PlatformFilesTest, AFolderIsNotReadAsAFile) {
    const std::string path = (folder.path / "pictures").string();
    std::filesystem::create_directories(path);
    for (const bool text : {true, false}) {
        try {
            if (text) {
                FileSystem::ReadAllText(path);
            } else {
                FileSystem::ReadAllBytes(path);
            }
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "cannot read " + path + ": Is a directory");
        }
    }
    EXPECT_FALSE(FileSystem::Exists(path));
}

// A damaged file set aside never takes the place of one set aside before, and an error keeps the
// system's reason for the caller.
TEST_F(PlatformFilesTest, FilesSetAsideAreNeverReplaced) {
    const std::string path = Data("progress");
    for (int round = 0; round < 3; ++round) {
        FileSystem::WriteAllText(path, "damaged " + std::to_string(round));
        const std::string expected = path + ".corrupt" + (round ? "." + std::to_string(round) : "");
        EXPECT_EQ(FileSystem::MoveAside(path, ".corrupt"), expected);
        EXPECT_FALSE(FileSystem::Exists(path));
    }
    for (int round = 0; round < 3; ++round) {
        const std::string aside = path + ".corrupt" + (round ? "." + std::to_string(round) : "");
        EXPECT_EQ(FileSystem::ReadAllText(aside), "damaged " + std::to_string(round));
    }
    EXPECT_EQ(FileSystem::MoveAside(path, ".corrupt"), "") << "nothing to set aside";
    try {
        FileSystem::WriteAllText((folder.path / "missing" / "x").string(), "y");
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.code, ENOENT);
    }
}

// A folder kept elsewhere (a browser's IndexedDB) is stored from the change hook: it runs once for each
// change that took place, when the change is complete (the new bytes are under the file's name), and not
// for one that failed or found nothing to do.
TEST_F(PlatformFilesTest, TheChangeHookSeesEveryCompletedChangeOnce) {
    static std::string watched;
    static std::vector<std::string> seen;
    seen.clear();
    watched = Data("progress");
    FileSystem::SetChangeHook(
        [] { seen.push_back(FileSystem::Exists(watched) ? FileSystem::ReadAllText(watched) : "(gone)"); });
    FileSystem::WriteAllText(watched, "one");
    FileSystem::WriteAllBytes(watched, {'t', 'w', 'o'});
    EXPECT_NE(FileSystem::MoveAside(watched, ".corrupt"), "");
    EXPECT_EQ(FileSystem::MoveAside(watched, ".corrupt"), "") << "nothing left to set aside";
    FileSystem::WriteAllText(watched, "three");
    EXPECT_TRUE(FileSystem::Delete(watched));
    EXPECT_FALSE(FileSystem::Delete(watched));
    EXPECT_THROW(FileSystem::WriteAllText((folder.path / "missing" / "x").string(), "y"), FileError);
    FileSystem::SetChangeHook(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "(gone)", "three", "(gone)"}));
}

using SettingsStoreTest = FreshStoreTest;

TEST_F(SettingsStoreTest, IntegersAndStringsSurviveASaveAndANewProcess) {
    EXPECT_EQ(SettingsStore::GetInt(SettingsKeys::TUT_COMPLETED_KEY), 0);
    EXPECT_EQ(SettingsStore::GetInt("missing", 7), 7);
    SettingsStore::SetInt(SettingsKeys::TUT_COMPLETED_KEY, 1);
    SettingsStore::SetString("current_day", "20261223");
    SettingsStore::SetInt("gone", 3);
    SettingsStore::DeleteKey("gone");
    EXPECT_TRUE(FileSystem::Exists(Data(SettingsStore::FILE_NAME))) << "a change is written without a Save";
    SettingsStore::Save();

    SettingsStore::Reload();  // as a new process would
    EXPECT_EQ(SettingsStore::GetInt("TUT_COMPLETED_KEY"), 1);
    EXPECT_EQ(SettingsStore::GetString("current_day"), "20261223");
    EXPECT_FALSE(SettingsStore::HasKey("gone"));
    // A key holds one kind of value: setting a string replaces the integer.
    SettingsStore::SetString("TUT_COMPLETED_KEY", "x");
    EXPECT_EQ(SettingsStore::GetInt("TUT_COMPLETED_KEY", -1), -1);
    SettingsStore::DeleteAll();
    SettingsStore::Save();
    SettingsStore::Reload();
    EXPECT_FALSE(SettingsStore::HasKey("current_day"));
}

// A phone ends a backgrounded app by killing it: nothing runs at exit, so every change must already be
// in the file. Reload() without Save() is that next launch.
TEST_F(SettingsStoreTest, EveryChangeIsInTheFileWhenTheProcessIsKilled) {
    SettingsStore::SetInt("kept", 4);
    struct Case {
        const char* caption;
        void (*change)();
        void (*check)();
    } cases[] = {
        {"an integer", [] { SettingsStore::SetInt("setting_enable_music", 0); },
         [] { EXPECT_EQ(SettingsStore::GetInt("setting_enable_music", 1), 0); }},
        {"a text", [] { SettingsStore::SetString("current_day", "20261223"); },
         [] { EXPECT_EQ(SettingsStore::GetString("current_day"), "20261223"); }},
        {"an integer over a text", [] { SettingsStore::SetInt("current_day", 3); },
         [] { EXPECT_EQ(SettingsStore::GetInt("current_day"), 3); }},
        {"a key deleted", [] { SettingsStore::DeleteKey("setting_enable_music"); },
         [] { EXPECT_FALSE(SettingsStore::HasKey("setting_enable_music")); }},
        {"everything deleted", [] { SettingsStore::DeleteAll(); }, [] { EXPECT_FALSE(SettingsStore::HasKey("kept")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        c.change();
        SettingsStore::Reload();
        c.check();
        if (std::string(c.caption) != "everything deleted") EXPECT_EQ(SettingsStore::GetInt("kept"), 4);
    }
}

// A write that fails (here a folder where the file goes) keeps the change in memory and is tried
// again with the next one.
TEST_F(SettingsStoreTest, AChangeThatCannotBeWrittenIsWrittenWithTheNextOne) {
    const std::filesystem::path blocked = Data(SettingsStore::FILE_NAME);
    std::filesystem::create_directories(blocked / "in the way");
    std::vector<std::string> errors;
    const Log::Sink previous = Log::SetSink([&](Log::Severity severity, std::string_view line) {
        if (severity == Log::Severity::Error) errors.emplace_back(line);
    });
    SettingsStore::SetInt("setting_enable_sound", 0);
    EXPECT_EQ(errors.size(), 1u) << "the failure is logged";
    EXPECT_EQ(SettingsStore::GetInt("setting_enable_sound", 1), 0) << "and kept in memory";
    std::filesystem::remove_all(blocked);
    SettingsStore::SetInt("setting_hide_colored", 1);
    Log::SetSink(previous);
    EXPECT_EQ(errors.size(), 1u);
    SettingsStore::Reload();
    EXPECT_EQ(SettingsStore::GetInt("setting_enable_sound", 1), 0);
    EXPECT_EQ(SettingsStore::GetInt("setting_hide_colored"), 1);
}

TEST_F(SettingsStoreTest, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    FileSystem::WriteAllText(Data(SettingsStore::FILE_NAME), "{\"ints\": {\"a\": ");
    EXPECT_EQ(SettingsStore::GetInt("a", 5), 5);
    EXPECT_TRUE(FileSystem::Exists(Data(std::string(SettingsStore::FILE_NAME) + ".corrupt")));
}

TEST(ClockTest, FormatsAndExactParsing) {
    const DateTime t{2026, 3, 5, 9, 7, 3};
    EXPECT_EQ(t.Format("yyyy/MM/dd HH:mm:ss"), "2026/03/05 09:07:03");
    EXPECT_EQ(t.Format("yyyyMMdd"), "20260305");
    EXPECT_EQ(t.Format("dd"), "05");
    EXPECT_EQ(t.Format("MMMM"), "March");
    EXPECT_EQ(DateTime::ParseExact("2026/03/05 09:07:03", "yyyy/MM/dd HH:mm:ss"), t);
    EXPECT_EQ(DateTime::ParseExact("20261223", "yyyyMMdd"), (DateTime{2026, 12, 23}));
    for (const char* bad : {"2026/3/05 09:07:03", "2026/03/05 09:07:03 ", "2026/02/30 00:00:00", "2026/13/01 00:00:00",
                            "2026/03/05 24:00:00", "2026-03-05 09:07:03", "", "garbage"}) {
        EXPECT_FALSE(DateTime::ParseExact(bad, "yyyy/MM/dd HH:mm:ss")) << bad;
    }
    EXPECT_EQ(DateTime::ParseExact("February", "MMMM")->month, 2);
}

TEST(ClockTest, CalendarArithmetic) {
    EXPECT_EQ((DateTime{2024, 3, 1}).AddDays(-1), (DateTime{2024, 2, 29}));
    EXPECT_EQ((DateTime{2026, 12, 31, 23, 59, 59}).AddSeconds(1), (DateTime{2027, 1, 1}));
    EXPECT_EQ((DateTime{2026, 1, 1}).AddDays(-1), (DateTime{2025, 12, 31}));
    EXPECT_EQ(DateTime::DaysInMonth(2100, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
    EXPECT_EQ((DateTime{2026, 12, 23}).DayNumber(), 20261223);
    EXPECT_LT((DateTime{2026, 1, 1}), (DateTime{2026, 1, 1, 0, 0, 1}));
    Clock::Set(DateTime{2026, 3, 5, 10, 0, 0});
    EXPECT_EQ(Clock::Today(), (DateTime{2026, 3, 5}));
    Clock::UseSystemTime();
    EXPECT_GT(Clock::Now().year, 2000);
}

// A given day keeps the device's time of day: stamps made during the run still follow one another.
TEST(ClockTest, ADayGivenForADemoKeepsTheTimeOfDayRunning) {
    for (const DateTime day : {DateTime{2024, 2, 29}, DateTime{1999, 12, 31}, DateTime{2031, 1, 1}}) {
        const DateTime before = Clock::Now();
        Clock::SetToday(day);
        const DateTime shifted = Clock::Now();
        Clock::UseSystemTime();
        const DateTime after = Clock::Now();
        // Unless midnight passed between the reads, the day is the given one and the time is the device's.
        if (before.Date() != after.Date()) continue;
        EXPECT_EQ(shifted.Date(), day) << day.Format("yyyyMMdd");
        EXPECT_GE(shifted.TotalSeconds() - shifted.Date().TotalSeconds(),
                  before.TotalSeconds() - before.Date().TotalSeconds());
        EXPECT_LE(shifted.TotalSeconds() - shifted.Date().TotalSeconds(),
                  after.TotalSeconds() - after.Date().TotalSeconds());
    }
    // A frozen time set later wins, and going back to the system time drops the shift.
    Clock::SetToday(DateTime{2024, 2, 29});
    Clock::Set(DateTime{2026, 3, 5, 10, 0, 0});
    EXPECT_EQ(Clock::Today(), (DateTime{2026, 3, 5}));
    Clock::UseSystemTime();
    EXPECT_NE(Clock::Today(), (DateTime{2024, 2, 29}));
}

// Cache stamps are taken on this clock: it follows the device's own and a demo's day, not the wall
// clock of a time zone.
TEST(ClockTest, UtcSecondsFollowTheDeviceAndADemosDay) {
    Clock::UseSystemTime();
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t now = Clock::UtcSeconds();
    EXPECT_GE(now, before);
    EXPECT_LE(now, static_cast<int64_t>(std::time(nullptr)));

    Clock::SetToday(Clock::Today().AddDays(3));
    const int64_t shifted = Clock::UtcSeconds() - now;
    EXPECT_GE(shifted, 3 * 86400);
    EXPECT_LE(shifted, 3 * 86400 + 60);

    // A set time is local: two of them 61 minutes apart are 3660 seconds apart.
    Clock::Set(DateTime{2026, 3, 5, 10, 0, 0});
    const int64_t ten = Clock::UtcSeconds();
    Clock::Set(DateTime{2026, 3, 5, 11, 1, 0});
    EXPECT_EQ(Clock::UtcSeconds() - ten, 3660);
    Clock::UseSystemTime();
}

}  // namespace
