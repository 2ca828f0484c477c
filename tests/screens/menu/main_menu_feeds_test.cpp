/*
 * Checks the steps that turn raw feeds into what the menu shows, on lists built in memory and with
 * no network. The daily list is cut at the given day, the top pages are cut to those active on it
 * and may get the daily picture in front, and locked kinds are turned into playable ones. Whether
 * a picture is finished comes from the store, so the fixture starts each test with an empty one in
 * its own folder. The last test stands apart and checks plain arithmetic of the category bar.
 */
#include "screens/menu/main_menu_feeds.h"

#include <gtest/gtest.h>

#include "catalogue/global_data.h"
#include "platform/core/file_system.h"
#include "screens/menu/main_menu.h"
#include "temp_folder.h"

namespace {

GameData Entry(int id, int kind, int year, int month, int day, const std::string& title = "") {
    GameData g;
    g.itemID = id;
    g.itemKind = kind;
    g.year = year;
    g.month = month;
    g.day = day;
    g.title = title;
    return g;
}

// Both dates are one number, year * 10000 + month * 100 + day: 6 March 2024 is 20240306. Integer
// order is then date order, and a range can be tested with two comparisons.
PageItem Page(int id, int from, int end) {
    PageItem p;
    p.ItemID = id;
    p.ActiveFrom = from;
    p.ActiveEnd = end;
    p.ItemKind = PageItem::PAGE_ITEM_KIND_OPEN_URL;
    return p;
}

const DateTime MARCH_6{2024, 3, 6, 9, 30, 0};

class MenuFeedsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders have to be set before the store starts, since its files are found through
        // them.
        FileSystem::SetFolders((folder.path / "data").string(), (folder.path / "cache").string());
        GlobalData::ResetForTests();
        GlobalData::InitGlobalData();
    }
    void TearDown() override { GlobalData::ResetForTests(); }
    TempFolder folder;
};

TEST_F(MenuFeedsTest, DailyEntriesAfterTheDayGoAndFinishedOnesAreMarked) {
    GameData finished = Entry(5, GameData::ITEM_KIND_FREE_MEDIUM, 2024, 3, 5);
    // The store now knows id 5 as finished, while the copy put into the list below is still
    // unmarked. The mark checked at the end can therefore only come from KeepUpTo.
    GlobalData::CacheNewGame(finished);
    std::vector<GameData> daily = {Entry(1, GameData::ITEM_KIND_MONTH, 2024, 3, 31, "March 2024"),
                                   Entry(7, GameData::ITEM_KIND_FREE_MEDIUM, 2024, 3, 7),
                                   Entry(6, GameData::ITEM_KIND_FREE_MEDIUM, 2024, 3, 6),
                                   finished,
                                   Entry(2, GameData::ITEM_KIND_MONTH, 2024, 4, -1, "April 2024"),
                                   Entry(8, GameData::ITEM_KIND_FREE_MEDIUM, 2025, 1, 1),
                                   Entry(3, GameData::ITEM_KIND_MONTH, 2024, 2, -1, "February 2024"),
                                   Entry(4, GameData::ITEM_KIND_FREE_MEDIUM, 2024, 2, 29)};
    // Entries 7 and 8 are dated after 6 March 2024 and go, and so does the April header, although
    // its day is -1. The March header stays with day 31, as a header is compared by its month.
    MenuFeeds::KeepUpTo(daily, MARCH_6);
    std::vector<int> ids;
    for (const GameData& g : daily) ids.push_back(g.itemID);
    EXPECT_EQ(ids, (std::vector<int>{1, 6, 5, 3, 4})) << "the header of the month stays whatever its day";
    EXPECT_TRUE(daily[2].isFinished);
    EXPECT_FALSE(daily[1].isFinished);
}

TEST_F(MenuFeedsTest, TopPagesOfTheDayWithTheDailyPictureInFront) {
    struct Case {
        const char* caption;
        std::vector<GameData> daily;
        std::vector<int> expected;  // page ids, in order
    };
    const std::vector<GameData> march = {Entry(100, GameData::ITEM_KIND_MONTH, 2024, 3, -1, "March 2024"),
                                         Entry(106, GameData::ITEM_KIND_FREE_MEDIUM, 2024, 3, 6, "Sunrise"),
                                         Entry(105, GameData::ITEM_KIND_FREE_MEDIUM, 2024, 3, 5)};
    // The picture in front must be dated the very day: an older one is still playable from the
    // daily list but gets no page.
    const std::vector<GameData> yesterdayFirst = {Entry(105, GameData::ITEM_KIND_FREE_MEDIUM, 2024, 3, 5)};
    const std::vector<GameData> headersOnly = {Entry(100, GameData::ITEM_KIND_MONTH, 2024, 3, -1)};
    const Case cases[] = {
        {"today's picture goes in front", march, {106, 1, 2, 3}},
        {"a first picture dated yesterday adds no page", yesterdayFirst, {1, 2, 3}},
        {"a daily list of headers adds no page", headersOnly, {1, 2, 3}},
        {"no daily list adds no page", {}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // On 20240306 both ends of a range count, so page 1, active for that one day, stays. Page
        // 4 starts a day late, page 5 ended a day early, and page 6 with 0 for both dates is not
        // active.
        std::vector<PageItem> pages = {Page(1, 20240306, 20240306), Page(2, 20240101, 20241231),
                                       Page(3, 20240306, 20240401), Page(4, 20240307, 20240401),
                                       Page(5, 20240101, 20240305), Page(6, 0, 0)};
        MenuFeeds::ProcessTopPages(pages, c.daily, MARCH_6);
        std::vector<int> ids;
        for (const PageItem& p : pages) ids.push_back(p.ItemID);
        EXPECT_EQ(ids, c.expected) << c.caption;
    }
    // With no pages from the feed, the one page left is the one made from the daily picture, so
    // its fields can be read alone.
    std::vector<PageItem> pages;
    MenuFeeds::ProcessTopPages(pages, march, MARCH_6);
    ASSERT_EQ(pages.size(), 1u);
    const PageItem& p = pages[0];
    EXPECT_EQ(p.Action, "PLAY");
    EXPECT_EQ(p.Title, "06\nMarch");
    EXPECT_EQ(p.SubTitle, "Sunrise");
    EXPECT_EQ(p.ItemKind, PageItem::PAGE_ITEM_KIND_GAME_DATA);
    EXPECT_EQ(p.ActiveFrom, 20240306);
    EXPECT_EQ(p.ActiveEnd, 20240306);
    EXPECT_TRUE(p.RequestUrl.empty());
    std::vector<GameData> untitled = {Entry(106, GameData::ITEM_KIND_FREE_MEDIUM, 2024, 3, 6)};
    pages.clear();
    MenuFeeds::ProcessTopPages(pages, untitled, MARCH_6);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].SubTitle, "Today's picture is ready to play");
}

TEST_F(MenuFeedsTest, UnlockedKindsOfCategoriesAndBonusPictures) {
    // Id 99 is the finished picture of the cases below and id 1 an unfinished one. The kind stored
    // here does not matter: the two finished cases pass different kinds and each keeps its own.
    GlobalData::CacheNewGame(Entry(99, GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM, -1, -1, -1));
    struct Case {
        int kind;
        bool finished;
        int category;  // kind after PrepareEntry
        int bonus;     // kind after PrepareBonusEntry
    };
    const Case cases[] = {
        {GameData::ITEM_KIND_FREE_MEDIUM, false, 1001, 1001},
        {GameData::ITEM_KIND_FREE_LARGE, false, 1002, 1002},
        {GameData::ITEM_KIND_VIDEO_REWARD_MEDIUM, false, 1001, 1001},
        {GameData::ITEM_KIND_VIDEO_REWARD_LARGE, false, 1002, 1002},
        {GameData::ITEM_KIND_PURCHASE, false, 1001, 1001},
        {GameData::ITEM_KIND_NEW_ART_MEDIUM, false, 1006, 1006},
        {GameData::ITEM_KIND_NEW_ART_LARGE, false, 1007, 1007},
        {GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM, false, 1001, 1010},
        {GameData::ITEM_KIND_NEW_VIDEO_REWARD_LARGE, false, 1002, 1011},
        {GameData::ITEM_KIND_PACK, false, 1009, 1009},
        // Finished pictures keep their kind and are marked.
        {GameData::ITEM_KIND_NEW_VIDEO_REWARD_MEDIUM, true, 1010, 1010},
        {GameData::ITEM_KIND_PURCHASE, true, 1005, 1005},
    };
    for (const Case& c : cases) {
        GameData g = Entry(c.finished ? 99 : 1, c.kind, -1, -1, -1);
        // Both functions change the entry in place, so each gets its own copy.
        GameData b = g;
        MenuFeeds::PrepareEntry(g);
        MenuFeeds::PrepareBonusEntry(b);
        EXPECT_EQ(g.itemKind, c.category) << c.kind << (c.finished ? " finished" : "");
        EXPECT_EQ(b.itemKind, c.bonus) << c.kind << (c.finished ? " finished" : "");
        EXPECT_EQ(g.isFinished, c.finished) << c.kind;
        EXPECT_EQ(b.isFinished, c.finished) << c.kind;
    }
}

TEST(MainMenuCategoryBar, CentringKeepsTheRowInsideItsFrame) {
    struct Case {
        float x, expected;
    };
    // The wanted offset is half the frame minus x, held between 1080 - 3000 = -1920 and 0. For x =
    // 1500 it is 540 - 1500 = -960; for 2900 it would be -2360 and stops at -1920; for 200 it
    // would be 340 and stops at 0.
    for (const Case& c : {Case{200, 0}, Case{1500, -960}, Case{2900, -1920}, Case{540, 0}, Case{3000, -1920}})
        EXPECT_FLOAT_EQ(MainMenuController::CenteredContentX(1080, 3000, c.x), c.expected) << c.x;
}

}  // namespace
