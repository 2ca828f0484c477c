#pragma once

#include <string>

namespace CatalogueBuild {

// A day of the Gregorian calendar, as the feeds date their entries.
struct Day {
    int year, month, day;
    int Number() const { return year * 10000 + month * 100 + day; }
};

// The day after.
Day Next(Day d);
// `days` days earlier (later when negative).
Day Back(Day d, int days);
// A day written yyyyMMdd (from 1970 on), or a BuildError naming `where`.
Day ParseDay(const std::string& text, const std::string& where);

inline constexpr const char* MONTHS[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

}  // namespace CatalogueBuild
