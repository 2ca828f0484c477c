/*
 * Carries a player's progress from one data folder to another as a single text and checks what
 * arrives. Fill writes a home's progress, Restart saves the settings and drops the state held in
 * memory, and MoveTo switches to another folder as if it were a second install. Results are then
 * read back after a restart, or the folder's files are compared byte for byte where an import must
 * change nothing.
 */
#include "game/services/progress_transfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "catalogue/resume_points.h"
#include "game/services/bonus_link_handler.h"
#include "store_fixtures.h"

namespace {

namespace fs = std::filesystem;

// A body under a header that checks out (FNV-1a 64 of the body).
std::string WithHeader(const std::string& body) {
    // These are the standard FNV-1a start value and, below, its prime. The product is meant to
    // wrap at 64 bits, and the bytes are read as unsigned so that one above 127 is not
    // sign-extended into the high bits.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : body) hash = (hash ^ c) * 1099511628211ull;
    // Sixteen hex digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    // The header line holds the mark, format version, body length in bytes and hash. For the
    // 21-byte body used below it reads: mark, 1, 21, sixteen digits, then a line break before the
    // body.
    return std::string(ProgressTransfer::MAGIC) + " 1 " + std::to_string(body.size()) + " " + hex + "\n" + body;
}

GameData Bonus(int32_t id) {
    GameData g;
    g.itemID = id;
    g.itemKind = GameData::ITEM_KIND_FREE_MEDIUM;
    // The id goes into the address as well, so two records differ in more than their number when
    // compared whole.
    g.thumbUrl = "https://example.org/t" + std::to_string(id) + ".png";
    return g;
}

ResumePoint Resume(int32_t id, int64_t at) {
    ResumePoint p;
    p.itemID = id;
    // Both depths are exact in binary, so comparing points for equality after a trip through text
    // does not hang on rounding.
    p.depths = {0.25f, -0.5f};
    p.savedAt = at;
    return p;
}

class ProgressTransferTest : public FreshStoreTest {
protected:
    // Gives the data folder a player's progress; a fresh process state follows, as for a new run.
    void Fill(const std::vector<int32_t>& finished, const std::vector<int32_t>& bonus,
              const std::vector<int32_t>& claims, const std::map<std::string, int>& settings,
              const std::vector<ResumePoint>& resume) {
        GlobalData::InitGlobalData();
        ASSERT_EQ(GlobalData::AddFinished(finished), StoreFault::None);
        std::vector<GameData> pictures;
        for (int32_t id : bonus) pictures.push_back(Bonus(id));
        GlobalData::AddLocalBonus(pictures);
        ASSERT_TRUE(GlobalData::SaveLocalBonus());
        ASSERT_TRUE(BonusLinkHandler::MergeClaims(claims));
        for (const auto& [key, value] : settings) SettingsStore::SetInt(key, value);
        ASSERT_TRUE(ResumePoints::Merge(resume));
        // SetInt above may leave values only in memory; the restart puts them into the folder
        // before a test looks at its files.
        Restart();
    }
    void Restart() {
        // Saving has to come before the reload, which would otherwise lose settings not yet
        // written.
        SettingsStore::Save();
        GlobalData::ResetForTests();
        SettingsStore::Reload();
    }
    // Another install: a data folder of its own.
    void MoveTo(const std::string& name) {
        // Restarting before the switch writes pending settings to the folder being left, not to
        // the new one.
        Restart();
        fs::create_directories(folder.path / name);
        FileSystem::SetFolders((folder.path / name).string(), (folder.path / "cache").string());
    }
    // Every file of the data folder and its bytes.
    static std::map<std::string, std::string> Files() {
        // Keyed by name, so two snapshots compare equal whatever order the directory is listed in.
        // A file added or removed shows up as well as a changed one.
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(FileSystem::DataFolder()))
            files[e.path().filename().string()] = FileSystem::ReadAllText(e.path().string());
        return files;
    }
    static std::vector<int32_t> BonusIds() {
        std::vector<int32_t> ids;
        for (const GameData& g : GlobalData::localBonusDataList->dataList) ids.push_back(g.itemID);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static std::vector<int32_t> Sorted(std::vector<int32_t> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(ProgressTransferTest, AFreshInstallGetsEverythingBack) {
    Fill({5, 9}, {100, 101}, {20261224}, {{"setting_enable_promotion", 0}, {"TUT_COMPLETED_KEY", 1}}, {Resume(7, 50)});
    // Set after Fill, so the store holds a key belonging to this install at the moment of the
    // export.
    SettingsStore::SetString("notification_id", "this-install");
    const std::string file = (folder.path / "out" / "progress.txt").string();
    const ProgressTransfer::Result exported = ProgressTransfer::ExportTo(file);
    ASSERT_TRUE(exported.ok) << exported.message;
    EXPECT_NE(exported.message.find(file), std::string::npos) << "the player is told where it went";

    MoveTo("fresh");
    const ProgressTransfer::Result imported = ProgressTransfer::ImportFrom(file);
    ASSERT_TRUE(imported.ok) << imported.message;
    // Dropping the state in memory makes the checks below read what the import really wrote to
    // disk.
    Restart();
    GlobalData::InitGlobalData();
    EXPECT_EQ(Sorted(GlobalData::gameFinishedDataList->dataList), (std::vector<int32_t>{5, 9}));
    EXPECT_EQ(BonusIds(), (std::vector<int32_t>{100, 101}));
    EXPECT_EQ(GlobalData::localBonusDataList->dataList[0], Bonus(100)) << "the records whole";
    EXPECT_EQ(BonusLinkHandler::ReadClaims(), (std::vector<int32_t>{20261224}));
    EXPECT_EQ(SettingsStore::GetInt("setting_enable_promotion", 1), 0);
    EXPECT_EQ(SettingsStore::GetInt("TUT_COMPLETED_KEY", 0), 1);
    EXPECT_FALSE(SettingsStore::HasKey("notification_id")) << "an install's own keys stay with it";
    EXPECT_EQ(ResumePoints::Find(7, 1), Resume(7, 50));
}

TEST_F(ProgressTransferTest, ImportMergesTwoHomesLosingNeither) {
    Fill({1, 2}, {100}, {11}, {{"setting_enable_music", 0}, {"setting_show_number", 0}},
         {Resume(7, 50), Resume(8, 10)});
    const std::string file = (folder.path / "a.txt").string();
    ASSERT_TRUE(ProgressTransfer::ExportTo(file).ok);

    MoveTo("b");
    // The homes overlap on purpose. Picture 2 is finished in both and must appear once, and the
    // music setting is made in both with opposite values. The file has the later point for picture
    // 7 (50 against 40), this home the later one for picture 8 (90 against 10), so taking either
    // side wholesale would fail.
    Fill({2, 3}, {101}, {12}, {{"setting_enable_music", 1}}, {Resume(7, 40), Resume(8, 90)});
    ASSERT_TRUE(ProgressTransfer::ImportFrom(file).ok);
    Restart();
    GlobalData::InitGlobalData();
    EXPECT_EQ(Sorted(GlobalData::gameFinishedDataList->dataList), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(BonusIds(), (std::vector<int32_t>{100, 101}));
    EXPECT_EQ(Sorted(*BonusLinkHandler::ReadClaims()), (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(SettingsStore::GetInt("setting_enable_music", -1), 1) << "a choice made here stays";
    EXPECT_EQ(SettingsStore::GetInt("setting_show_number", -1), 0) << "one never made here comes in";
    EXPECT_EQ(ResumePoints::Find(7, 1)->savedAt, 50) << "the later point of each picture";
    EXPECT_EQ(ResumePoints::Find(8, 1)->savedAt, 90);
    // The same file again changes nothing more.
    const auto before = Files();
    // Everything in the file is now present here, so a merge that appended duplicates or reordered
    // a list would alter the bytes.
    ASSERT_TRUE(ProgressTransfer::ImportFrom(file).ok);
    EXPECT_EQ(Files(), before);
}

TEST_F(ProgressTransferTest, AFileThatIsNotWholeOrNotOursChangesNothing) {
    Fill({1}, {100}, {11}, {{"setting_enable_music", 0}}, {Resume(7, 50)});
    const std::string good = ProgressTransfer::Export();
    MoveTo("target");
    // The target's progress differs from the exported one, so even a partly applied import would
    // show in the files.
    Fill({2}, {101}, {12}, {}, {});
    const auto before = Files();

    std::string flipped = good;
    // Changes one bit and leaves the length alone, so comparing the size can't reveal it and the
    // hash has to.
    flipped[flipped.size() / 2] ^= 0x20;
    std::string newer = good;
    // The first " 1 " is the version field, right behind the mark. The body stays as it was, so
    // length and hash still match and only the version can be the reason for refusal.
    newer.replace(newer.find(" 1 "), 3, " 2 ");
    // A body that checks out but is not a progress file's.
    const std::string body = "{\"finished\": \"many\"}\n";
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a Shardlume progress file"},
        {"truncated", good.substr(0, good.size() - 10), "cut short"},
        {"one byte changed", flipped, "damaged"},
        {"bytes past its end", good + "x", "past its end"},
        {"a foreign file", "PK\x03\x04 some zip archive\n", "not a Shardlume progress file"},
        {"a newer format", newer, "newer version"},
        {"a header cut", "SHARDLUME-PROGRESS 1\n{}", "header is damaged"},
        {"a body of another shape", WithHeader(body), "type must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgressTransfer::Result r = ProgressTransfer::Import(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("Nothing was changed"), std::string::npos) << r.message;
        // Writes out settings that a refused import might have changed only in memory, so that the
        // comparison below would catch them too.
        Restart();
        EXPECT_EQ(Files(), before);
    }
    // The cases above pass text straight to Import; this one goes through the path, where there is
    // no file to read.
    const ProgressTransfer::Result missing = ProgressTransfer::ImportFrom((folder.path / "none.txt").string());
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(Files(), before);
}

}  // namespace
