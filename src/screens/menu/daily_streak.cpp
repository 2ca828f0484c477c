/*
 * Turns the solved daily pictures into two counts and writes them on the daily tab's label. The
 * view keeps no count of its own: each frame with the tab selected reads the shared daily list
 * again, and other frames stop after hiding the group.
 */
#include "screens/menu/daily_streak.h"

#include <set>

#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "screens/menu/main_menu.h"

DailyStreak DailyStreak::Count(const std::vector<GameData>& daily, DateTime today) {
    std::set<int> solved;
    // A date becomes one number, 9 March 2024 giving 20240309, which has to match what DayNumber()
    // returns. The set makes two solved pictures of one day count once.
    for (const GameData& g : daily)
        if (g.year > 0 && (g.isFinished || GlobalData::IsGameFinished(g.itemID)))
            solved.insert(g.year * 10000 + g.month * 100 + g.day);
    DailyStreak s;
    DateTime day = today.Date();
    if (!solved.count(day.DayNumber())) day = day.AddDays(-1);
    for (; solved.count(day.DayNumber()); day = day.AddDays(-1)) ++s.daysInARow;
    const int month = today.year * 10000 + today.month * 100;
    // For March 2024 `month` is 20240300, so 20240301 to 20240331 count and 20240401 does not.
    for (int d : solved)
        if (d > month && d <= month + 31) ++s.daysThisMonth;
    return s;
}

std::string DailyStreak::Describe() const {
    if (daysInARow == 0 && daysThisMonth == 0) return "Solve today's picture to start a streak";
    const auto days = [](int n) { return std::to_string(n) + (n == 1 ? " day" : " days"); };
    return days(daysInARow) + " in a row · " + days(daysThisMonth) + " this month";
}

void DailyStreakView::Awake() {
    label = UiLayout::Find<Text>(gameObject, "Label");
    group = gameObject->GetComponent<UiGroup>();
}

void DailyStreakView::Update() {
    const bool shown = GlobalGameState::selectedMenuIndex == MainMenuController::TAB_DAILY;
    if (group && (group->alpha() > 0) != shown) {
        if (shown)
            group->Show();
        else
            group->Hide();
    }
    if (!shown || !label) return;
    // Stands in until the daily list exists; the counts are then 0.
    static const std::vector<GameData> none;
    label->text =
        DailyStreak::Count(GlobalData::dailyDataList ? GlobalData::dailyDataList->dataList : none, Clock::Today())
            .Describe();
}
