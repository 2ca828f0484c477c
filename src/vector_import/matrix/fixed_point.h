#pragma once

#include <cmath>
#include <limits>

#include <polyclipping/clipper.hpp>

namespace Meshform {

constexpr double FIXED_POINT_SCALE = 8192.0;

// Truncates toward zero like a plain cast, but without undefined behaviour on a wild value: out of
// range saturates (the clipper then refuses the coordinate), not a number becomes 0.
inline ClipperLib::cInt TruncateToFixed(double value) {
    constexpr double LIMIT = 9.2233720368547748e18;  // 2^63
    if (std::isnan(value)) return 0;
    if (value >= LIMIT) return std::numeric_limits<ClipperLib::cInt>::max();
    if (value <= -LIMIT) return std::numeric_limits<ClipperLib::cInt>::min();
    return static_cast<ClipperLib::cInt>(value);
}

}  // namespace Meshform
