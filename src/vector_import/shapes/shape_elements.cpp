/*
 * Reads the geometry attributes of the simple shapes and builds their outlines, and passes any
 * shape's attribute to the handler that knows it. Single numbers go through one table-driven
 * reader. Point lists go through a quick one-pass reader first and, if that refuses, through a
 * general one that finds the reason for the error message. Both cut the text by the same token
 * rules, so a change to those rules has to reach both.
 */
#include "vector_import/shapes/shape_elements.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "vector_import/reader/import_error.h"
#include "vector_import/shapes/number_tokens.h"
#include "vector_import/shapes/subdivision.h"

namespace Meshform {

namespace {

using NamedField = std::pair<std::string_view, float*>;

// Reads a simple shape's numeric attribute into its field; false when the name is not one of them.
bool ReadShapeNumber(std::string_view message, std::initializer_list<NamedField> fields, std::string_view name,
                     std::string_view value) {
    // On failure the field keeps its old value, since the exception leaves before the assignment.
    for (const auto& [fieldName, field] : fields) {
        if (name != fieldName) continue;
        const std::optional<float> number = ImportUtilities::ParseNumber(value);
        if (!number) {
            throw ImportException(std::string(message) + std::string(name) + " with value " + Abbreviate(value));
        }
        *field = *number;
        return true;
    }
    return false;
}

}  // namespace

bool GraphicalElement::AddAttribute(std::string_view name, std::string_view value) {
    // The first handler that accepts the name ends the search, so a shape's geometry names come
    // before style and transform. The result is false when none of the four knows the name.
    return AddCoreAttribute(name, value) || AddShapeAttribute(name, value) || AddStyleAttribute(name, value) ||
           AddTransformAttribute(name, value);
}

bool RectElement::AddShapeAttribute(std::string_view name, std::string_view value) {
    return ReadShapeNumber("Failed to parse Rect attribute ",
                           {{"x", &x}, {"y", &y}, {"width", &width}, {"height", &height}}, name, value);
}

bool CircleElement::AddShapeAttribute(std::string_view name, std::string_view value) {
    return ReadShapeNumber("Failed to parse Circle attribute ", {{"cx", &cx}, {"cy", &cy}, {"r", &r}}, name, value);
}

bool EllipseElement::AddShapeAttribute(std::string_view name, std::string_view value) {
    return ReadShapeNumber("Failed to parse Ellipse attribute ", {{"cx", &cx}, {"cy", &cy}, {"rx", &rx}, {"ry", &ry}},
                           name, value);
}

bool LineElement::AddShapeAttribute(std::string_view name, std::string_view value) {
    return ReadShapeNumber("Failed to parse Line attribute ", {{"x1", &x1}, {"y1", &y1}, {"x2", &x2}, {"y2", &y2}},
                           name, value);
}

namespace {

// The `points` the general way, with the reason when they cannot be read.
std::vector<glm::vec2> ParsePointsOrFail(std::string_view shapeName, std::string_view value) {
    // It always throws; the return type only lets `return fail(...)` stand where a point list is
    // expected.
    const auto fail = [&](const std::string& why) -> std::vector<glm::vec2> {
        throw ImportException("Failed to parse " + std::string(shapeName) + " attribute points with value " +
                              Abbreviate(value) + ": " + why);
    };
    // Kept per thread to reuse its memory. The views in it are good only during the call that
    // filled them.
    static thread_local std::vector<std::string_view> tokens;
    TokenizeNumbers(value, NumberTokenRules{}, tokens);
    if (tokens.size() % 2 != 0) {
        // An unreadable token is reported ahead of the odd count, as it is the more useful reason:
        // "1 2 x" complains about "x" and not about three coordinates.
        for (std::string_view token : tokens) {
            if (!ImportUtilities::ParseNumber(token)) return fail("\"" + Abbreviate(token) + "\" is not a number");
        }
        return fail("odd number of coordinates");
    }
    std::vector<glm::vec2> points;
    points.reserve(tokens.size() / 2);
    for (size_t i = 0; i < tokens.size(); i += 2) {
        const std::optional<float> x = ImportUtilities::ParseNumber(tokens[i]);
        if (!x) return fail("\"" + Abbreviate(tokens[i]) + "\" is not a number");
        const std::optional<float> y = ImportUtilities::ParseNumber(tokens[i + 1]);
        if (!y) return fail("\"" + Abbreviate(tokens[i + 1]) + "\" is not a number");
        points.emplace_back(*x, *y);
    }
    return points;
}

// The tokens of ForEachNumberToken, each read as it is met: a short decimal that ends where a token
// ends is taken as it stands, anything else is cut by the token rules and read by ParseNumber. A
// coordinate list is most of a low-poly picture's text. False when the list cannot be read; the
// general reader then says why.
bool ReadPoints(std::string_view value, std::pmr::vector<glm::vec2>& points) {
    // Numbers are collected here first, so that `points` is reserved once at its exact size and
    // stays unchanged when the list cannot be read.
    static thread_local std::vector<float> numbers;
    numbers.clear();
    const char* p = value.data();
    const char* const last = p + value.size();
    while (true) {
        while (p < last && IsNumberSeparator(*p)) ++p;
        if (p == last) break;
        const ShortDecimal read = ReadShortDecimal(p, last);
        // The decimal counts only if the whole token was read. In "10-5" it ends at the minus,
        // where the next round starts; one that stops in front of another character, such as an
        // exponent's e, takes the slower way below.
        if (read.ok && (read.end == last || IsNumberSeparator(*read.end) || *read.end == '-')) {
            numbers.push_back(read.value);
            p = read.end;
            continue;
        }
        // The token runs to a separator, or to a minus that is not an exponent's.
        const char* end = p + 1;
        while (end < last && !IsNumberSeparator(*end) && !(*end == '-' && end[-1] != 'e' && end[-1] != 'E')) ++end;
        // The search for the end began one past p, so a leading minus does not end its own token
        // and each round moves forward.
        const std::optional<float> number = ImportUtilities::ParseNumber(std::string_view(p, end - p));
        if (!number) return false;
        numbers.push_back(*number);
        p = end;
    }
    // An odd count is refused like a bad number, leaving the message to the general reader.
    if (numbers.size() % 2 != 0) return false;
    points.clear();
    points.reserve(numbers.size() / 2);
    for (size_t i = 0; i < numbers.size(); i += 2) points.emplace_back(numbers[i], numbers[i + 1]);
    return true;
}

void ParsePoints(std::string_view shapeName, std::string_view value, std::pmr::vector<glm::vec2>& points) {
    if (ReadPoints(value, points)) return;
    // This normally throws. Should the general reader accept what the quick one refused, its
    // points are used.
    const std::vector<glm::vec2> read = ParsePointsOrFail(shapeName, value);
    points.assign(read.begin(), read.end());
}

}  // namespace

// Any other name is left to the style and transform handlers. A repeated `points` replaces the
// earlier list.
bool PolygonElement::AddShapeAttribute(std::string_view name, std::string_view value) {
    if (name != "points") return false;
    ParsePoints("Polygon", value, points);
    return true;
}

bool PolylineElement::AddShapeAttribute(std::string_view name, std::string_view value) {
    if (name != "points") return false;
    ParsePoints("Polyline", value, points);
    return true;
}

using ContourPath = GraphicalElement::ContourPath;

std::vector<ContourPath> RectElement::BuildShape(const ImportSettings&) const {
    // The first corner is not repeated, as the closed flag joins the last to it. With x 1, y 2,
    // width 3 and height 4 the corners are (1, 2), (4, 2), (4, 6) and (1, 6).
    return {ContourPath(true, {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}})};
}

std::vector<ContourPath> CircleElement::BuildShape(const ImportSettings& options) const {
    // A circle is built as an ellipse with equal radii.
    return {ContourPath(true, MakeEllipsoidContourPoints(options, cx, cy, r, r, 0))};
}

std::vector<ContourPath> EllipseElement::BuildShape(const ImportSettings& options) const {
    return {ContourPath(true, MakeEllipsoidContourPoints(options, cx, cy, rx, ry, 0))};
}

std::vector<ContourPath> LineElement::BuildShape(const ImportSettings&) const {
    // Two points enclose nothing, so the contour is left open.
    return {ContourPath(false, {{x1, y1}, {x2, y2}})};
}

std::vector<ContourPath> PolygonElement::BuildShape(const ImportSettings&) const {
    return {ContourPath(true, std::vector<glm::vec2>(points.begin(), points.end()))};
}

std::vector<ContourPath> PolylineElement::BuildShape(const ImportSettings&) const {
    // Differs from the polygon only in the open contour; the last point is not joined to the
    // first.
    return {ContourPath(false, std::vector<glm::vec2>(points.begin(), points.end()))};
}

}  // namespace Meshform
