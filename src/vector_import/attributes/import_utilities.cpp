/*
 * Reads the basic values of vector attributes (colours, ids in url references, numbers) and
 * converts points to and from the clipping library's integer coordinates. HexToColor and
 * ParseNumber each try a quick path for the usual spelling, then fall back to a full reading that
 * has to agree with it. For numbers, NumberBody settles the grammar, ReadShortDecimal takes the
 * short ones and from_chars the rest. The functions keep no state between calls.
 */
#include "vector_import/attributes/import_utilities.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/core/log.h"
#include "vector_import/matrix/fixed_point.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/shapes/number_tokens.h"

namespace Meshform {

namespace {

struct NamedColor {
    std::string_view name;
    std::string_view hex;
};

constexpr NamedColor NAMED_COLORS[] = {
    {"black", "000000"},  {"silver", "C0C0C0"}, {"gray", "808080"},   {"white", "FFFFFF"},
    {"maroon", "800000"}, {"red", "FF0000"},    {"purple", "800080"}, {"fuchsia", "FF00FF"},
    {"green", "008000"},  {"lime", "00FF00"},   {"olive", "808000"},  {"yellow", "FFFF00"},
    {"navy", "000080"},   {"blue", "0000FF"},   {"teal", "008080"},   {"aqua", "00FFFF"},
};

// A table rather than three range tests: the digits of colours are random, and so would be the
// branches.
struct HexDigitTable {
    int8_t value[256];
    constexpr HexDigitTable() : value() {
        // Non-digits must stay negative: HexByte and ReadHashRgb recognise them by the sign.
        for (int c = 0; c < 256; ++c) value[c] = -1;
        for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<int8_t>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<int8_t>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<int8_t>(c - 'A' + 10);
    }
};

constexpr HexDigitTable HEX_DIGITS;

// The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
int HexDigit(char c) { return HEX_DIGITS.value[static_cast<unsigned char>(c)]; }

// Needs two characters from `at` on, which HexToColor ensures by checking the length first. "80"
// gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
float HexByte(std::string_view text, size_t at) {
    const int high = HexDigit(text[at]);
    const int low = HexDigit(text[at + 1]);
    if (high < 0 || low < 0) {
        throw ColorFormatException("not a hex colour: " + std::string(text));
    }
    return static_cast<float>(high * 16 + low) / 255.0f;
}

// The range from '\t' to '\r' also covers newline, vertical tab and form feed. Comparing by hand
// keeps the locale out of it.
bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the grammar and returns the bare number (no spaces, no leading '+'), or nothing.
std::optional<std::string_view> NumberBody(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsNumberSpace(text[begin])) ++begin;
    while (end > begin && IsNumberSpace(text[end - 1])) --end;
    std::string_view body = text.substr(begin, end - begin);

    size_t i = 0;
    bool negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
        negative = body[i] == '-';
        ++i;
    }
    const size_t mantissaStart = i;
    // Counts the digits on both sides of the point together, so "5." and ".5" pass while "." and
    // "-" do not.
    size_t digits = 0;
    while (i < body.size() && IsDigit(body[i])) ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && IsDigit(body[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < body.size() && IsDigit(body[i])) ++i, ++exponentDigits;
        // An exponent marker needs digits after it: "1e" and "1e+" are refused.
        if (exponentDigits == 0) return std::nullopt;
    }
    // Leftover text refuses the whole number, as in "1 2" or "2px".
    if (i != body.size()) return std::nullopt;
    // from_chars takes a '-' but no '+'.
    return negative ? body : body.substr(mantissaStart);
}

// "#rrggbb", what nearly every fill of a picture is written as: the same bytes the general reading
// below would take, without its copy of the text.
bool ReadHashRgb(std::string_view hex, Color& color) {
    if (hex.size() != 7 || hex[0] != '#') return false;
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        const int high = HexDigit(hex[1 + 2 * i]);
        const int low = HexDigit(hex[2 + 2 * i]);
        // The OR is negative as soon as either digit is -1. Returning false hands the text to the
        // general path, whose HexByte then throws.
        if ((high | low) < 0) return false;
        bytes[i] = high * 16 + low;
    }
    color = Color{static_cast<float>(bytes[0]) / 255.0f, static_cast<float>(bytes[1]) / 255.0f,
                  static_cast<float>(bytes[2]) / 255.0f, 1.0f};
    return true;
}

}  // namespace

Color ImportUtilities::HexToColor(std::string_view hex) {
    Color fast;
    if (ReadHashRgb(hex, fast)) return fast;
    std::string text(hex);
    if (!text.empty() && text[0] == '#') {
        // Removes every '#', not just the first.
        std::erase(text, '#');
    }
    if (text == "none") {
        return Color{0, 0, 0, 0};
    }
    // The comparison is case-sensitive: "red" is found, whereas "Red" goes on as three supposed
    // digits and throws at the 'R'.
    for (const NamedColor& named : NAMED_COLORS) {
        if (text == named.name) {
            text = named.hex;
            break;
        }
    }
    // Has to follow the keyword search, since "red" is three characters long too. Each digit is
    // doubled: "f80" becomes "ff8800".
    if (text.size() == 3) {
        text = {text[0], text[0], text[1], text[1], text[2], text[2]};
    }
    if (text.size() == 6 || text.size() == 8) {
        Color color{HexByte(text, 0), HexByte(text, 2), HexByte(text, 4), 1.0f};
        if (text.size() == 8) {
            color.a = HexByte(text, 6);
        }
        return color;
    }
    if (LogLevelAtLeast(LogLevel::ERRORS)) {
        Log::Error("Hex number must be 6 or 8 digit lenght for color. Input was: \"" + Abbreviate(text) + "\"");
    }
    return Color{0, 0, 0, 0};
}

bool ImportUtilities::ParseIdFromURL(std::string_view s, std::optional<std::string>& id) {
    constexpr std::string_view OPEN = "url(#";
    const size_t a = s.find(OPEN);
    const size_t b = s.rfind(')');
    // The last test demands at least one character of id. In "url(#)" the bracket is at 5, below 0
    // + 5 + 1, so it is refused; in "url(#a)" it is at 6 and the id is "a".
    if (a == std::string_view::npos || b == std::string_view::npos || b < a + OPEN.size() + 1) {
        id.reset();
        return false;
    }
    const size_t start = a + OPEN.size();
    id = std::string(s.substr(start, b - start));
    return true;
}

ClipperLib::IntPoint ImportUtilities::ConvertToScaledPoint(glm::vec2 point) {
    // Scaled in double, because a float's 24-bit mantissa would drop the low bits of a large
    // scaled coordinate.
    return ClipperLib::IntPoint(TruncateToFixed(static_cast<double>(point.x) * FIXED_POINT_SCALE),
                                TruncateToFixed(static_cast<double>(point.y) * FIXED_POINT_SCALE));
}

TriangulationPoint ImportUtilities::ConvertToTriangulationPoint(const ClipperLib::IntPoint& scaledPoint) {
    return TriangulationPoint{static_cast<double>(scaledPoint.X) / FIXED_POINT_SCALE,
                              static_cast<double>(scaledPoint.Y) / FIXED_POINT_SCALE};
}

bool ImportUtilities::ParseShortDecimal(std::string_view text, float& value) {
    const char* last = text.data() + text.size();
    const ShortDecimal read = ReadShortDecimal(text.data(), last);
    // The reader stops at the first character it does not know, so "1.5e3" ends at the 'e' and is
    // left to ParseNumber.
    if (!read.ok || read.end != last) return false;
    value = read.value;
    return true;
}

// Works from the cheapest reading to the widest: short decimal, float, then double just to tell
// too large from too small. Each later step runs only when the one before could not decide.
std::optional<float> ImportUtilities::ParseNumber(std::string_view text) {
    const std::optional<std::string_view> body = NumberBody(text);
    if (!body) return std::nullopt;
    const char* first = body->data();
    const char* last = first + body->size();

    float shortValue = 0.0f;
    if (ParseShortDecimal(*body, shortValue)) return shortValue;

    float value = 0.0f;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && ptr == last) return value;
    // Only a range error is worth a second look.
    if (ec != std::errc::result_out_of_range) return std::nullopt;

    // Out of the float range: too large is unreadable, too small is a (signed) zero.
    double wide = 0.0;
    const auto [widePtr, wideEc] = std::from_chars(first, last, wide);
    const bool negative = (*body)[0] == '-';
    if (wideEc == std::errc() && widePtr == last) {
        // "1e39" fits a double but exceeds FLT_MAX (about 3.4e38) and is refused; "1e-50" passes
        // and the cast makes it zero.
        if (std::fabs(wide) > FLT_MAX) return std::nullopt;
        return static_cast<float>(wide);
    }
    // Beyond even the double range: decide by the exponent's sign.
    const size_t e = body->find_first_of("eE");
    // "1e-400" reads as zero and "-1e-400" as minus zero, while "1e400" is refused.
    if (e != std::string_view::npos && e + 1 < body->size() && (*body)[e + 1] == '-') {
        return negative ? -0.0f : 0.0f;
    }
    return std::nullopt;
}

}  // namespace Meshform
