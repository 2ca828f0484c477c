/*
 * Turns calendar fields into a count of seconds since 1970 and back, formats and parses them by
 * pattern, and supplies the current time. Date arithmetic goes through that count: the fields
 * become seconds, the offset is added and the fields are rebuilt, so carries into months and years
 * need no code of their own. Now and UtcSeconds consult one shared clock state, where a frozen
 * time takes precedence over a shift in days.
 */
#include "platform/core/clock.h"

#include <ctime>

namespace {

constexpr const char* MONTHS[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

// Days from 1970-01-01 to a civil date (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Counting years from March puts the leap day last, so January and February belong to the year
    // before.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are lowered first to round down: year -1
    // gives era -1 and yearOfEra 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    // Counts days from 1 March: for 1 January the month index is 10, (153 * 10 + 2) / 5 is 306,
    // and 306 is the day of year.
    const int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing by 365. The era's last day, 146096, becomes 145999
    // and gives year 399; divided directly it would give 400.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of DaysFromCivil, with 0 for March: day 306 gives 10, hence
    // January, and d becomes 1.
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    d = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yearOfEra + era * 400 + (m <= 2));
}

DateTime FromTotalSeconds(int64_t total) {
    int64_t days = total / 86400;
    int64_t rest = total % 86400;
    // Times before 1970 leave a negative remainder; borrowing a day turns -1 into 1969-12-31
    // 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    DateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

// The width counts digits only and never cuts: -5 at width 4 gives -0005.
void AppendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

struct Token {
    std::string_view text;
    int width;  // digits, or 0 for the month name
};

// TokenAt takes the first match, so MMMM must stand before MM or a month name would be read as two
// month numbers.
constexpr Token TOKENS[] = {{"yyyy", 4}, {"MMMM", 0}, {"MM", 2}, {"dd", 2}, {"HH", 2}, {"mm", 2}, {"ss", 2}};

const Token* TokenAt(std::string_view pattern, size_t at) {
    for (const Token& token : TOKENS) {
        if (pattern.substr(at, token.text.size()) == token.text) return &token;
    }
    return nullptr;
}

// Format reads and ParseExact writes through this one mapping. Whatever is not named here falls to
// the seconds, so a new entry in TOKENS needs its own branch.
int* FieldOf(DateTime& t, std::string_view token) {
    if (token == "yyyy") return &t.year;
    if (token == "MM" || token == "MMMM") return &t.month;
    if (token == "dd") return &t.day;
    if (token == "HH") return &t.hour;
    if (token == "mm") return &t.minute;
    return &t.second;
}

struct FixedClock {
    bool frozen = false;
    DateTime now;
    int dayOffset = 0;
};

DateTime SystemNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

// Undoes the offsets SystemNow applies (years from 1900, months from 0). When mktime cannot
// represent the time, its -1 is passed on.
int64_t UtcOfLocal(const DateTime& t) {
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    local.tm_isdst = -1;  // let the zone's rules say
    return static_cast<int64_t>(std::mktime(&local));
}

FixedClock& TheClock() {
    static FixedClock clock;
    return clock;
}

}  // namespace

std::string DateTime::Format(std::string_view pattern) const {
    std::string out;
    DateTime copy = *this;
    for (size_t at = 0; at < pattern.size();) {
        if (const Token* token = TokenAt(pattern, at)) {
            const int value = *FieldOf(copy, token->text);
            if (token->width == 0) {
                out += MonthName(value);
            } else {
                AppendNumber(out, value, token->width);
            }
            at += token->text.size();
        } else {
            out += pattern[at++];
        }
    }
    return out;
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, std::string_view pattern) {
    // Fields the pattern leaves out keep their defaults: 07:30 read with HH:mm is 07:30 on
    // 1970-01-01.
    DateTime t;
    size_t pos = 0;
    for (size_t at = 0; at < pattern.size();) {
        const Token* token = TokenAt(pattern, at);
        if (!token) {
            if (pos >= text.size() || text[pos] != pattern[at]) return std::nullopt;
            ++pos;
            ++at;
            continue;
        }
        int* field = FieldOf(t, token->text);
        if (token->width == 0) {
            bool matched = false;
            // No month name begins another, so the first match is the only one. The comparison is
            // case-sensitive.
            for (int m = 1; m <= 12 && !matched; ++m) {
                const std::string_view name = MonthName(m);
                if (text.substr(pos, name.size()) == name) {
                    *field = m;
                    pos += name.size();
                    matched = true;
                }
            }
            if (!matched) return std::nullopt;
        } else {
            int value = 0;
            // Takes exactly as many digits as the width, so a lone 5 fails for dd. No sign is
            // accepted, which is why the time fields need only upper limits below.
            for (int i = 0; i < token->width; ++i, ++pos) {
                if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return std::nullopt;
                value = value * 10 + (text[pos] - '0');
            }
            *field = value;
        }
        at += token->text.size();
    }
    if (pos != text.size()) return std::nullopt;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59) {
        return std::nullopt;
    }
    return t;
}

int64_t DateTime::TotalSeconds() const {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// Widened before multiplying: from 24856 days on, the product exceeds a 32-bit int.
DateTime DateTime::AddDays(int days) const { return AddSeconds(static_cast<int64_t>(days) * 86400); }

DateTime DateTime::AddSeconds(int64_t seconds) const { return FromTotalSeconds(TotalSeconds() + seconds); }

// An invalid month has 0 days, so no day can fit it. Century years are leap only when divisible by
// 400: 2000 is, 1900 is not.
int DateTime::DaysInMonth(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

const char* DateTime::MonthName(int month) { return month >= 1 && month <= 12 ? MONTHS[month - 1] : ""; }

DateTime Clock::Now() {
    const FixedClock& clock = TheClock();
    if (clock.frozen) return clock.now;
    const DateTime now = SystemNow();
    return clock.dayOffset == 0 ? now : now.AddDays(clock.dayOffset);
}

// A frozen time is converted through the zone's rules, while a shift adds exactly 86400 seconds a
// day.
int64_t Clock::UtcSeconds() {
    const FixedClock& clock = TheClock();
    if (clock.frozen) return UtcOfLocal(clock.now);
    return static_cast<int64_t>(std::time(nullptr)) + static_cast<int64_t>(clock.dayOffset) * 86400;
}

void Clock::Set(const DateTime& now) {
    TheClock().frozen = true;
    TheClock().now = now;
}

void Clock::SetToday(const DateTime& day) {
    FixedClock& clock = TheClock();
    clock.frozen = false;
    // Both sides are cut to midnight, so the difference divides evenly, also backwards: from
    // 2024-03-01 to 2024-02-28 is -2.
    clock.dayOffset = static_cast<int>((day.Date().TotalSeconds() - SystemNow().Date().TotalSeconds()) / 86400);
}

void Clock::UseSystemTime() {
    TheClock().frozen = false;
    TheClock().dayOffset = 0;
}
