#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A local date and time to the second, with the calendar arithmetic the game needs.
struct DateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    // Patterns are made of yyyy, MM, dd, HH, mm, ss and MMMM (English month name); anything else
    // stands for itself. Independent of the locale.
    std::string Format(std::string_view pattern) const;
    // The whole text must match the pattern exactly and name a real date and time.
    static std::optional<DateTime> ParseExact(std::string_view text, std::string_view pattern);

    DateTime AddDays(int days) const;
    DateTime AddSeconds(int64_t seconds) const;
    DateTime Date() const { return DateTime{year, month, day, 0, 0, 0}; }
    // Seconds since 1970-01-01 00:00 of the same clock (no time zone involved).
    int64_t TotalSeconds() const;
    // yyyyMMdd as an integer, the form days are compared in.
    int DayNumber() const { return year * 10000 + month * 100 + day; }

    static int DaysInMonth(int year, int month);
    static const char* MonthName(int month);

    friend bool operator==(const DateTime&, const DateTime&) = default;
    friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.TotalSeconds() <=> b.TotalSeconds(); }
};

// The calendar and clock: local time of the device, or a time a test has set.
class Clock {
public:
    static DateTime Now();
    static DateTime Today() { return Now().Date(); }
    // Seconds since 1970-01-01 00:00 UTC: a moment that no time zone or daylight saving moves. A time
    // a test has set is read as local time; a demo's day shifts it by the same days.
    static int64_t UtcSeconds();
    static void Set(const DateTime& now);  // frozen at `now` until UseSystemTime()
    // The device's clock moved by whole days so that today is `day`: the time of day runs on, and
    // midnight still turns the day (demos and tests of a given day).
    static void SetToday(const DateTime& day);
    static void UseSystemTime();
};
