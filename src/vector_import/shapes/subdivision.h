#pragma once

#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "vector_import/reader/import_settings.h"

namespace Meshform {

// A curve's point at parameter t in 0..1.
using MakePathPointDelegate = std::function<glm::vec2(float)>;

// Appends the interior points of the curve between t1 and t2 (whose points a and b the caller has),
// halving until the midpoint lies within the tolerance of the chord or the depth limit is reached.
// Recursion is bounded by the depth limit, not by the length of any input.
void DynamicallySubdivide(const ImportSettings& options, const MakePathPointDelegate& pointMaker, int depth, float t1,
                          float t2, glm::vec2 a, glm::vec2 b, std::vector<glm::vec2>& path);

// A closed ellipse outline: both halves subdivided, ending on the start point (cx, cy + ry).
std::vector<glm::vec2> MakeEllipsoidContourPoints(const ImportSettings& options, float cx, float cy, float rx, float ry,
                                                  float angle);

}  // namespace Meshform
