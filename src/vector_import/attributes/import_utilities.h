#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <polyclipping/clipper.hpp>

namespace Meshform {

// Four floats in 0..1; they become 8-bit only when the mesh is built.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    friend bool operator==(const Color&, const Color&) = default;
};

// A point of the triangulator, in user units.
struct TriangulationPoint {
    double x = 0.0;
    double y = 0.0;
};

// The colour reader's complaint: the text is not hex digits where hex digits must be.
class ColorFormatException : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class ImportUtilities {
public:
    // The separators of point lists and path data (besides the comma).
    static constexpr std::array<char, 4> wps{' ', '\t', '\r', '\n'};

    // Reads "#rgb", "#rrggbb", "#rrggbbaa" or one of the sixteen basic keywords. A wrong length
    // logs (at error level) and gives transparent black; non-hex digits throw ColorFormatException.
    static Color HexToColor(std::string_view hex);

    // The id inside "url(#id)"; false (and no id) when the text has no such reference.
    static bool ParseIdFromURL(std::string_view s, std::optional<std::string>& id);

    static ClipperLib::IntPoint ConvertToScaledPoint(glm::vec2 point);
    static TriangulationPoint ConvertToTriangulationPoint(const ClipperLib::IntPoint& scaledPoint);

    // The number grammar of attribute values: optional surrounding white space, sign, digits with
    // an optional '.', optional exponent. Always '.' as the decimal point, whatever the locale.
    // Values beyond the float range are refused; values too small for it read as zero.
    static std::optional<float> ParseNumber(std::string_view text);

    // The common case of ParseNumber, without its trimming: a sign, digits and at most one point,
    // with at most 7 significant digits and 10 decimals. False for anything else (an exponent, a
    // space, a longer number), which ParseNumber then reads; where both read a text they agree bit
    // for bit, as ParseNumber itself reads such numbers this way.
    static bool ParseShortDecimal(std::string_view text, float& value);
};

// A short decimal read from the start of a text: where its digits stop, and its value when it is one.
struct ShortDecimal {
    const char* end = nullptr;
    float value = 0.0f;
    bool ok = false;  // at least one digit, at most 7 significant digits and 10 decimals
};

// Reads [+-]digits[.digits] from `p` (either digit run may be empty). Shared by ParseShortDecimal and
// the point-list reader, which reads its numbers while it cuts the list.
inline ShortDecimal ReadShortDecimal(const char* p, const char* last) {
    ShortDecimal read;
    bool negative = false;
    if (p < last && (*p == '-' || *p == '+')) negative = *p++ == '-';
    uint64_t mantissa = 0;  // exact up to 19 digits; beyond that it is not used
    const auto digitRun = [&] {
        const char* start = p;
        for (unsigned digit; p < last && (digit = static_cast<unsigned char>(*p) - '0') <= 9; ++p) {
            mantissa = mantissa * 10 + digit;
        }
        return p - start;
    };
    const auto whole = digitRun();
    long decimals = 0;
    if (p < last && *p == '.') {
        ++p;
        decimals = digitRun();
    }
    read.end = p;
    // Leading zeros leave the mantissa at zero: below 10^7, it has at most 7 significant digits.
    if (whole + decimals == 0 || whole + decimals > 19 || mantissa >= 10000000 || decimals > 10) return read;
    // With at most 7 digits the mantissa and the power of ten are both exact floats, so one float
    // division rounds exactly as from_chars would.
    static constexpr float POWERS[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const float magnitude = static_cast<float>(mantissa) / POWERS[decimals];
    read.value = negative ? -magnitude : magnitude;
    read.ok = true;
    return read;
}

}  // namespace Meshform
