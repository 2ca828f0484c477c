#pragma once

#include <array>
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

}  // namespace Meshform
