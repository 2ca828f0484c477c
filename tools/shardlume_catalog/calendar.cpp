/*
 * Steps through and parses calendar days by plain arithmetic on year, month and day, without the
 * system clock or time zones.
 */
#include "calendar.h"

#include <cstdio>

#include "build_support.h"

namespace CatalogueBuild {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

}  // namespace

Day Next(Day d) {
    if (++d.day > DaysIn(d.year, d.month)) {
        d.day = 1;
        if (++d.month > 12) d.month = 1, ++d.year;
    }
    return d;
}

// Only one loop runs: the first ends with `days` at 0. One day back from 1 March 2024 makes the
// day 0, so the month becomes 2 and the day 29.
Day Back(Day d, int days) {
    for (; days < 0; ++days) d = Next(d);
    for (; days > 0; --days) {
        if (--d.day < 1) {
            if (--d.month < 1) d.month = 12, --d.year;
            d.day = DaysIn(d.year, d.month);
        }
    }
    return d;
}

Day ParseDay(const std::string& text, const std::string& where) {
    int y = 0, m = 0, d = 0;
    // The month is checked before DaysIn, which uses it as an array index. 20230229 fails because
    // that February has 28 days.
    if (text.size() != 8 || std::sscanf(text.c_str(), "%4d%2d%2d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 ||
        d > DaysIn(y, m) || y < 1970) {
        throw BuildError(where + ": \"" + text + "\" is not a day in the form yyyyMMdd");
    }
    return {y, m, d};
}

}  // namespace CatalogueBuild
