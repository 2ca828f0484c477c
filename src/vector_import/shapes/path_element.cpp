/*
 * Reads path data into sub-paths of line, cubic, quadratic and arc segments, and flattens these
 * into outline points when the shape is built. The reader cuts the text at command letters, turns
 * each piece into numbers and appends components group by group, moving a pen position that
 * relative commands build on. Shorthand curves take their missing control point from the component
 * before them. Building walks neighbouring components, because a segment starts where the previous
 * one ends, and hands each curve to the subdivision as a function of t from 0 to 1.
 */
#include "vector_import/shapes/path_element.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/log.h"
#include "vector_import/attributes/import_utilities.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/shapes/float_math.h"
#include "vector_import/shapes/general_utilities.h"
#include "vector_import/shapes/number_tokens.h"

namespace Meshform {

using PathComponent = PathElement::PathComponent;

// The end point comes first here, while path data lists it last, so callers have to reorder the
// numbers.
PathComponent::PathComponent(float x, float y, float startCurveX, float startCurveY, float endCurveX, float endCurveY)
    : segmentType(SegmentType::cubic),
      pos(x, y),
      startCurvePos(startCurveX, startCurveY),
      endCurvePos(endCurveX, endCurveY),
      useStartCurvePos(true),
      useEndCurvePos(true) {}

// The end control is only a placeholder with its flag off, so an S that follows a quadratic gets
// the end point back instead of a mirrored control.
PathComponent::PathComponent(float x, float y, float startCurveX, float startCurveY)
    : segmentType(SegmentType::quadratic),
      pos(x, y),
      startCurvePos(startCurveX, startCurveY),
      endCurvePos(x, y),
      useStartCurvePos(true),
      useEndCurvePos(false) {}

// Both control flags stay off, so mirroring an arc's control points yields its end point.
PathComponent::PathComponent(glm::vec2 position, glm::vec2 radius, float rotation, bool largeArc, bool sweep)
    : segmentType(SegmentType::arc),
      pos(position),
      arcRadius(radius),
      arcRotation(rotation),
      arcLarge(largeArc),
      arcSweep(sweep) {}

namespace {

// 'e' and 'E' must stay out of this list, or a number such as 1e5 would be cut in two.
constexpr std::string_view COMMAND_LETTERS = "MZLHVCSQTAmzlhvcsqta";

bool IsCommandLetter(char c) { return COMMAND_LETTERS.find(c) != std::string_view::npos; }

// How many numbers one repetition of a command takes. Z gives 0, so it has to be handled before
// anything divides by this.
size_t GroupSize(char upper) {
    switch (upper) {
        case 'H':
        case 'V': return 1;
        case 'M':
        case 'L':
        case 'T': return 2;
        case 'S':
        case 'Q': return 4;
        case 'C': return 6;
        case 'A': return 7;
        default: return 0;
    }
}

// An arc flag: a whole number, set when greater than zero.
std::optional<bool> ReadFlag(std::string_view token) {
    size_t i = 0;
    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        i = 1;
    }
    // An empty token or a lone sign has no digits and is not a flag.
    if (i == token.size()) return std::nullopt;
    // Digits are only compared with '0' and never summed, so a long run cannot overflow: "007" is
    // set, "000" and "-1" are not.
    bool nonZero = false;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') return std::nullopt;
        nonZero = nonZero || token[i] != '0';
    }
    return nonZero && !negative;
}

// Reads one string once. It keeps a view of the text and a reference to the caller's list, so both
// must outlive it; `tokens` and `numbers` are refilled for each piece to reuse their memory.
class PathDataReader {
public:
    PathDataReader(std::string_view data, std::vector<PathElement::SubPath>& subPaths)
        : data(data), subPaths(subPaths) {}

    void Read() {
        // Current() needs a last element, so one sub-path is opened before any command is read.
        // Empty data therefore still leaves one empty sub-path.
        subPaths.emplace_back();
        // Pieces start before every command letter; the first may start with anything.
        size_t start = 0;
        // Starting at 1 keeps the first character in the first piece, and the extra round at
        // data.size() delivers the last one: "M0 0L5 5" gives "M0 0" and "L5 5".
        for (size_t i = 1; i <= data.size(); ++i) {
            if (i == data.size() || IsCommandLetter(data[i])) {
                Piece(data.substr(start, i - start));
                start = i;
            }
        }
    }

private:
    [[noreturn]] void Fail(const std::string& why) const {
        throw ImportException("Failed to parse Path attribute d with value " + Abbreviate(data) + ": " + why);
    }

    PathElement::SubPath& Current() { return subPaths.back(); }

    // Components are added through here so that `current` stays the end of the last one, also
    // across the start of a new sub-path.
    void Append(const PathComponent& component) {
        Current().path.push_back(component);
        current = component.pos;
    }

    void Piece(std::string_view piece) {
        // Only the first piece can start with something other than a command letter; a leading
        // blank is passed over without a warning.
        if (piece.empty() || piece[0] == ' ') return;
        const char command = piece[0];
        if (!IsCommandLetter(command)) {
            if (LogLevelAtLeast(LogLevel::ERRORS_WARNINGS_AND_INFO)) {
                Log::Warning(std::string("There's no use for ") + command + " command in path");
            }
            return;
        }
        TokenizeNumbers(piece.substr(1), NumberTokenRules{true}, tokens);
        numbers.clear();
        // Each token adds exactly one number or fails the import, so `tokens` and `numbers` share
        // their indexes. The arc case relies on this to read its flags from the text.
        for (std::string_view token : tokens) {
            const std::optional<float> number = ParseNumberToken(token);
            if (!number) Fail("\"" + Abbreviate(token) + "\" is not a number");
            numbers.push_back(*number);
        }

        // In ASCII the capitals come before the small letters, so this one comparison tells
        // relative commands from absolute ones.
        const bool relative = command >= 'a';
        const char upper = relative ? static_cast<char>(command - 'a' + 'A') : command;
        if (upper == 'Z') {
            Close();
            return;
        }
        // The first M fills the sub-path opened by Read; a later M opens a new one once the
        // present one has points.
        if (upper == 'M' && !Current().path.empty()) subPaths.emplace_back();

        const size_t size = GroupSize(upper);
        // Z has already returned, so `size` is not zero here. No numbers at all passes as zero
        // groups.
        if (numbers.size() % size != 0) {
            Fail(std::string("command ") + command + " takes numbers in groups of " + std::to_string(size) + ", got " +
                 std::to_string(numbers.size()));
        }
        // `current` is read again for each group, so relative groups add up: "l1 0 1 0" from (0,
        // 0) goes to (1, 0) and then (2, 0).
        for (size_t at = 0; at < numbers.size(); at += size) {
            Group(upper, at, relative ? current : glm::vec2(0, 0));
        }
    }

    // Closing adds a line back to the first point as well as setting the flag, which also moves
    // the pen there for a relative command that follows.
    void Close() {
        if (Current().path.empty()) Fail("Z closes a sub-path that has no point yet");
        Current().closed = true;
        Append(PathComponent(Current().path.front().pos));
    }

    // One group of numbers, starting at `at`; `o` is added to every coordinate (relative commands).
    void Group(char upper, size_t at, glm::vec2 o) {
        const float* n = numbers.data() + at;
        switch (upper) {
            case 'M':
            // M and L share this case, so further pairs after an M become lines.
            case 'L': Append(PathComponent::LineTo(n[0] + o.x, n[1] + o.y)); break;
            // The other axis is taken from the pen, which is already absolute: h5 at (2, 3) goes
            // to (7, 3).
            case 'H': Append(PathComponent::LineTo(n[0] + o.x, current.y)); break;
            case 'V': Append(PathComponent::LineTo(current.x, n[0] + o.y)); break;
            case 'C':
                Append(PathComponent(n[4] + o.x, n[5] + o.y, n[0] + o.x, n[1] + o.y, n[2] + o.x, n[3] + o.y));
                break;
            case 'S': {
                // The first control is the previous cubic's second one mirrored about the pen: an
                // end of (10, 0) with control (8, 4) gives (12, -4). After any other segment the
                // mirror function returns the pen position itself.
                const glm::vec2 first =
                    Current().path.empty() ? current : Current().path.back().GetMirroredCurveEndControlPoint();
                Append(PathComponent(n[2] + o.x, n[3] + o.y, first.x, first.y, n[0] + o.x, n[1] + o.y));
                break;
            }
            case 'Q': Append(PathComponent(n[2] + o.x, n[3] + o.y, n[0] + o.x, n[1] + o.y)); break;
            case 'T': {
                const glm::vec2 end(n[0] + o.x, n[1] + o.y);
                glm::vec2 control = end;
                if (!Current().path.empty()) {
                    const PathComponent& last = Current().path.back();
                    // Only a quadratic is mirrored, so a cubic's first control is not picked up by
                    // mistake. The control found is stored in the new component, which lets a
                    // chain of T commands keep mirroring: an end of (20, 0) with control (10, 10)
                    // gives (30, -10).
                    control = last.segmentType == PathElement::SegmentType::quadratic
                                  ? last.GetMirroredCurveStartControlPoint()
                                  : current;
                }
                Append(PathComponent(end.x, end.y, control.x, control.y));
                break;
            }
            case 'A': {
                const glm::vec2 end(n[5] + o.x, n[6] + o.y);
                // Flags are read from the token text because a float would also let through values
                // such as 0.5.
                const std::optional<bool> large = ReadFlag(tokens[at + 3]);
                const std::optional<bool> sweep = ReadFlag(tokens[at + 4]);
                if (!large || !sweep) Fail("arc flags must be whole numbers");
                // With equal ends the centre formula in ArcCurve would divide by zero, so the arc
                // adds nothing.
                if (end == current) break;
                const float rx = std::fabs(n[0]);
                const float ry = std::fabs(n[1]);
                // ArcCurve divides by both radii, so an arc with a zero radius becomes a straight
                // line.
                if (rx > 0 && ry > 0) {
                    // Degrees become radians after whole turns are dropped: 450 leaves 90, a
                    // quarter of TWO_PI.
                    const float rotation = std::fmod(n[2], 360.0f) / 360.0f * FloatMath::TWO_PI;
                    Append(PathComponent(end, glm::vec2(rx, ry), rotation, *large, *sweep));
                } else {
                    Append(PathComponent(end));
                }
                break;
            }
            default: break;
        }
    }

    std::string_view data;
    std::vector<PathElement::SubPath>& subPaths;
    glm::vec2 current{0, 0};
    std::vector<std::string_view> tokens;
    std::vector<float> numbers;
};

// The weights add up to 1; t = 0 gives p0 and t = 1 gives p3.
glm::vec2 Cubic(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float t) {
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

glm::vec2 Quadratic(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, float t) {
    const float u = 1.0f - t;
    return u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
}

// The endpoint arc converted to centre form, as a function of t in 0..1.
MakePathPointDelegate ArcCurve(const PathComponent& prev, const PathComponent& arc) {
    // Needs radii above zero and two different end points; the reader's A case sees to both.
    const float x1 = prev.pos.x, y1 = prev.pos.y, x2 = arc.pos.x, y2 = arc.pos.y;
    const float phi = arc.arcRotation;
    const float cosPhi = FloatMath::Cos(phi), sinPhi = FloatMath::Sin(phi);
    float rx = arc.arcRadius.x, ry = arc.arcRadius.y;

    // Half the vector from end to start, turned into the ellipse's own axes.
    const float x1p = cosPhi * (x1 - x2) / 2.0f + sinPhi * (y1 - y2) / 2.0f;
    const float y1p = -sinPhi * (x1 - x2) / 2.0f + cosPhi * (y1 - y2) / 2.0f;
    const float lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // Above 1 the ellipse is too small to reach both ends, so both radii grow by the same factor.
    // From (0, 0) to (10, 0) with radii 3, lambda is 25/9, the factor 5/3 and the radii become 5.
    if (lambda > 1.0f) {
        const float grow = FloatMath::Sqrt(lambda);
        rx *= grow;
        ry *= grow;
    }
    const float rx2 = rx * rx, ry2 = ry * ry;
    // For a grown ellipse the numerator is zero in exact arithmetic; fabs keeps a slightly
    // negative rounding result from turning the root into NaN.
    float k = FloatMath::Sqrt(
        std::fabs((rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p) / (rx2 * y1p * y1p + ry2 * x1p * x1p)));
    // Two ellipses pass through both ends, and the sign chooses between their centres.
    if (arc.arcLarge == arc.arcSweep) k = -k;

    // The centre is found in the ellipse's axes, then turned back and moved by the midpoint of the
    // two ends.
    const float cxp = k * rx * y1p / ry;
    const float cyp = -k * ry * x1p / rx;
    const float cx = cosPhi * cxp - sinPhi * cyp + (x1 + x2) / 2.0f;
    const float cy = sinPhi * cxp + cosPhi * cyp + (y1 + y2) / 2.0f;

    const glm::vec2 startVector((x1p - cxp) / rx, (y1p - cyp) / ry);
    const glm::vec2 endVector((-x1p - cxp) / rx, (-y1p - cyp) / ry);
    const float theta1 = GeneralUtilities::AngleBetweenVectors(glm::vec2(1, 0), startVector);
    float delta = std::fmod(GeneralUtilities::AngleBetweenVectors(startVector, endVector), FloatMath::TWO_PI);
    // The angle between the vectors may run the wrong way round, so a full turn is added or taken
    // off to match the sweep flag: with sweep set, a delta of -90 degrees becomes 270.
    if (arc.arcSweep && delta < 0) {
        delta += FloatMath::TWO_PI;
    } else if (!arc.arcSweep && delta > 0) {
        delta -= FloatMath::TWO_PI;
    }

    // Everything is captured by value because the function is called after these locals are gone.
    return [=](float t) {
        const float theta = theta1 + delta * t;
        const float c = FloatMath::Cos(theta), s = FloatMath::Sin(theta);
        return glm::vec2(cx + rx * cosPhi * c - ry * sinPhi * s, cy + rx * sinPhi * c + ry * cosPhi * s);
    };
}

}  // namespace

bool PathElement::AddShapeAttribute(std::string_view name, std::string_view value) {
    if (name != "d") return false;
    ParseControlPoints(value);
    return true;
}

// The reader appends and does not clear, so sub-paths already in the list stay.
void PathElement::ParseControlPoints(std::string_view data) { PathDataReader(data, subPaths).Read(); }

std::vector<GraphicalElement::ContourPath> PathElement::BuildShape(const ImportSettings& options) const {
    std::vector<ContourPath> contours;
    contours.reserve(subPaths.size());
    for (const SubPath& subPath : subPaths) {
        ContourPath contour(subPath.closed, {});
        // Segments need a predecessor, so the first component only gives a start. A sub-path with
        // a single point still yields a contour, but an empty one.
        for (size_t i = 1; i < subPath.path.size(); ++i) {
            const PathComponent& prev = subPath.path[i - 1];
            const PathComponent& component = subPath.path[i];
            if (contour.path.empty()) contour.path.push_back(prev.pos);
            // Left unset for a line, which skips the subdivision below.
            MakePathPointDelegate curve;
            switch (component.segmentType) {
                case SegmentType::line: break;
                case SegmentType::cubic: {
                    const glm::vec2 p0 = prev.pos, p3 = component.pos;
                    const glm::vec2 p1 = component.useStartCurvePos ? component.startCurvePos : component.pos;
                    const glm::vec2 p2 = component.useEndCurvePos ? component.endCurvePos : component.pos;
                    curve = [=](float t) { return Cubic(p0, p1, p2, p3, t); };
                    break;
                }
                case SegmentType::quadratic: {
                    const glm::vec2 p0 = prev.pos, p1 = component.startCurvePos, p2 = component.pos;
                    curve = [=](float t) { return Quadratic(p0, p1, p2, t); };
                    break;
                }
                case SegmentType::arc: curve = ArcCurve(prev, component); break;
            }
            if (curve) DynamicallySubdivide(options, curve, 0, 0.0f, 1.0f, prev.pos, component.pos, contour.path);
            // The end comes from the component and not from the curve function, so the next
            // segment starts at exactly the same point without rounding gaps.
            contour.path.push_back(component.pos);
        }
        contours.push_back(std::move(contour));
    }
    return contours;
}

}  // namespace Meshform
