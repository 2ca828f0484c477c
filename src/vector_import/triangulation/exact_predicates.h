#pragma once

#include <polyclipping/clipper.hpp>

namespace Meshform {

__extension__ typedef __int128 int128;

// Exact on every coordinate the clipper accepts (|c| < 2^62): differences fit in 63 bits, their
// products in 126.
inline int128 Orient(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const ClipperLib::IntPoint& c) {
    const int128 abx = static_cast<int128>(b.X) - a.X, aby = static_cast<int128>(b.Y) - a.Y;
    const int128 acx = static_cast<int128>(c.X) - a.X, acy = static_cast<int128>(c.Y) - a.Y;
    return abx * acy - aby * acx;
}

inline int OrientSign(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const ClipperLib::IntPoint& c) {
    const int128 o = Orient(a, b, c);
    return o > 0 ? 1 : (o < 0 ? -1 : 0);
}

// Positive when d lies strictly inside the circle through a, b, c (counter-clockwise in the
// x-right, y-up sense of Orient). Exact while the four points span less than 2^30 units in x and
// y (131,072 user units); beyond that it is evaluated in long double.
int InCircleSign(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const ClipperLib::IntPoint& c,
                 const ClipperLib::IntPoint& d);

}  // namespace Meshform
