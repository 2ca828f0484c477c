/*
 * Tells on which side of the circle through a, b and c the point d lies, as 1, 0 or -1, by moving
 * d to the origin and taking the sign of one determinant, in 128-bit integers or, for wide spans,
 * in long double.
 */
#include "vector_import/triangulation/exact_predicates.h"

#include <algorithm>
#include <cstdlib>

namespace Meshform {

namespace {

// With differences below 2^30, each lift and each cross product stays below 2^61, so the
// three-term sum stays below 3 * 2^122 and fits in int128.
constexpr long long EXACT_SPAN = 1LL << 30;

template <typename T>
int Sign(T value) {
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// With d at the origin and a, b, c at (1,0), (0,1), (-1,0), every lift is 1 and the cross products
// are 1, 0 and 1: the sum 2 is positive, so d is inside.
template <typename T>
T InCircleDeterminant(T adx, T ady, T bdx, T bdy, T cdx, T cdy) {
    const T alift = adx * adx + ady * ady;
    const T blift = bdx * bdx + bdy * bdy;
    const T clift = cdx * cdx + cdy * cdy;
    return alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) + clift * (adx * bdy - bdx * ady);
}

}  // namespace

int InCircleSign(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b, const ClipperLib::IntPoint& c,
                 const ClipperLib::IntPoint& d) {
    const long long minX = std::min({a.X, b.X, c.X, d.X}), maxX = std::max({a.X, b.X, c.X, d.X});
    const long long minY = std::min({a.Y, b.Y, c.Y, d.Y}), maxY = std::max({a.Y, b.Y, c.Y, d.Y});
    const bool exact = static_cast<int128>(maxX) - minX < EXACT_SPAN && static_cast<int128>(maxY) - minY < EXACT_SPAN;
    if (exact) {
        return Sign(InCircleDeterminant<int128>(static_cast<int128>(a.X) - d.X, static_cast<int128>(a.Y) - d.Y,
                                                static_cast<int128>(b.X) - d.X, static_cast<int128>(b.Y) - d.Y,
                                                static_cast<int128>(c.X) - d.X, static_cast<int128>(c.Y) - d.Y));
    }
    using L = long double;
    return Sign(InCircleDeterminant<L>(L(a.X) - L(d.X), L(a.Y) - L(d.Y), L(b.X) - L(d.X), L(b.Y) - L(d.Y),
                                       L(c.X) - L(d.X), L(c.Y) - L(d.Y)));
}

}  // namespace Meshform
