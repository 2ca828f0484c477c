/*
 * Counts a player's streak over a small hand-made daily list and checks both numbers and their
 * wording. The solved days come from two places, the isFinished marks on the entries and the
 * store's finished list, so the store is initialised and given its id before the count. The day is
 * passed in as an argument, so the cases need no clock.
 */
#include "screens/menu/daily_streak.h"

#include <gtest/gtest.h>

#include "store_fixtures.h"

namespace {

GameData Daily(int32_t id, int year, int month, int day, bool finished) {
    GameData g;
    g.itemID = id;
    g.year = year;
    g.month = month;
    g.day = day;
    g.isFinished = finished;
    return g;
}

using DailyStreakTest = FreshStoreTest;

TEST_F(DailyStreakTest, DaysInARowAndDaysThisMonthFromTheSolvedPictures) {
    GlobalData::InitGlobalData();
    // Solved on another run: only the finished list knows.
    ASSERT_EQ(GlobalData::AddFinished({31}), StoreFault::None);
    const std::vector<GameData> daily = {Daily(0, 2027, 1, -1, false),  // the month's header
                                         Daily(5, 2027, 1, 5, false),  Daily(4, 2027, 1, 4, true),
                                         Daily(3, 2027, 1, 3, true),   Daily(2, 2027, 1, 2, false),
                                         Daily(1, 2027, 1, 1, true),   Daily(31, 2026, 12, 31, false),
                                         Daily(30, 2026, 12, 30, true)};
    // For 1 January the day itself is marked solved, 31 December is in the finished list and 30
    // December is marked, so the run is 3. The month's number covers the whole of January (1, 3
    // and 4), days after today included.
    const struct {
        DateTime today;
        int inARow, thisMonth;
        const char* why;
    } cases[] = {
        {{2027, 1, 5}, 2, 3, "today not solved yet: the run up to yesterday holds"},
        {{2027, 1, 4}, 2, 3, "today solved counts"},
        {{2027, 1, 6}, 0, 3, "yesterday missed: the run is over"},
        {{2027, 1, 1}, 3, 3, "across the year's end, with a day solved elsewhere"},
        {{2026, 12, 31}, 2, 2, "another month counts its own days"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const DailyStreak s = DailyStreak::Count(daily, c.today);
        EXPECT_EQ(s.daysInARow, c.inARow);
        EXPECT_EQ(s.daysThisMonth, c.thisMonth);
    }
    EXPECT_EQ((DailyStreak{2, 3}).Describe(), "2 days in a row · 3 days this month");
    EXPECT_EQ((DailyStreak{1, 1}).Describe(), "1 day in a row · 1 day this month");
}

}  // namespace
