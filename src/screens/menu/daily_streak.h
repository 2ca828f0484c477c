#pragma once

#include <vector>

#include "catalogue/records.h"
#include "platform/core/clock.h"
#include "platform/scene/scene.h"

class Text;
class UiGroup;

// How the player keeps up with the daily pictures, from the finished ones and their dates.
struct DailyStreak {
    // Days in a row up to today with the day's picture solved; a today not solved yet does not end
    // the run of the days before it.
    int daysInARow = 0;
    // Days of today's month whose picture is solved.
    int daysThisMonth = 0;

    static DailyStreak Count(const std::vector<GameData>& daily, DateTime today);
    // "3 days in a row · 5 days this month"; a first word of encouragement while both are 0.
    std::string Describe() const;
};

// The daily tab's streak line: shown while the daily tab is, counted from the daily pictures as they
// stand (a solve just made counts at once).
class DailyStreakView : public Component {
public:
    void Awake() override;
    void Update() override;

private:
    Text* label = nullptr;
    UiGroup* group = nullptr;
};
