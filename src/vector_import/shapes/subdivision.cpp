/*
 * Flattens a parametric curve into points by halving its parameter range, and builds a closed
 * ellipse outline that way. Each level asks the delegate for the midpoint and recurses on both
 * sides of it, appending to one shared list in rising t. The recursion leaves out the end points,
 * so its caller adds them.
 */
#include "vector_import/shapes/subdivision.h"

#include <cmath>

#include "vector_import/shapes/float_math.h"
#include "vector_import/shapes/general_utilities.h"

namespace Meshform {

void DynamicallySubdivide(const ImportSettings& options, const MakePathPointDelegate& pointMaker, int depth, float t1,
                          float t2, glm::vec2 a, glm::vec2 b, std::vector<glm::vec2>& path) {
    const float tm = t2 + (t2 - t1) * -0.5f;
    const glm::vec2 m = pointMaker(tm);
    const glm::vec2 am = m - a;
    const float angle = GeneralUtilities::AngleBetweenVectors(am, b - a);
    // The length from a to m times the sine of its angle to the chord is m's distance from the
    // line through a and b.
    const float distance = std::fabs(FloatMath::Sin(angle) * FloatMath::Sqrt(am.x * am.x + am.y * am.y));
    // A NaN distance (a degenerate chord) compares as "within tolerance".
    if (distance > options.minSubdivisionDistanceDelta) {
        // Depth 0 passes both tests, so the first midpoint is added even when it lies on the
        // chord. With a limit of 5, depth 5 may still split and depth 6 may not.
        if (depth >= 1 && depth > options.maxSubdivisonDepth) return;
    } else if (depth > 0) {
        return;
    }
    DynamicallySubdivide(options, pointMaker, depth + 1, t1, tm, a, m, path);
    path.push_back(m);
    DynamicallySubdivide(options, pointMaker, depth + 1, tm, t2, m, b, path);
}

std::vector<glm::vec2> MakeEllipsoidContourPoints(const ImportSettings& options, float cx, float cy, float rx, float ry,
                                                  float angle) {
    const MakePathPointDelegate point = [=](float t) {
        const float theta = FloatMath::TWO_PI * t + angle;
        return glm::vec2(FloatMath::Sin(theta) * rx + cx, FloatMath::Cos(theta) * ry + cy);
    };
    const glm::vec2 start = point(0.0f);
    // Over a whole turn the two ends coincide and the chord has no length, so each half gets a
    // chord of its own.
    const glm::vec2 half = point(0.5f);
    std::vector<glm::vec2> contour;
    DynamicallySubdivide(options, point, 0, 0.0f, 0.5f, start, half, contour);
    contour.push_back(half);
    DynamicallySubdivide(options, point, 0, 0.5f, 1.0f, half, start, contour);
    contour.push_back(start);
    return contour;
}

}  // namespace Meshform
