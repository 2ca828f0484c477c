#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "vector_import/triangulation/exact_predicates.h"

namespace Meshform {

// Splices every hole into the outer ring through a bridge to a vertex it can see.
class HoleJoiner {
public:
    using Point = ClipperLib::IntPoint;
    using Ring = ClipperLib::Path;

    HoleJoiner(const Ring& outer, std::vector<Ring> holes);

    // A hole no corner of which sees the ring (one handed to the wrong outer ring, say) is left out
    // alone: the outer ring and its other holes still count.
    Ring Join();

    size_t unjoined = 0;

private:
    struct Box {
        long long minX, minY, maxX, maxY;
    };

    static long long RightmostX(const Ring& r);
    bool Blocked(const Point& m, const Point& v, size_t fromHole) const;
    bool JoinHole(size_t h);
    // A corner of the hole lying inside a side of the ring becomes a corner of the ring too, so that
    // the hole can touch the ring there.
    void SplitSideAt(const Point& m);
    // Splices hole h in at its corner mi; false when that corner can reach no vertex of the ring.
    bool JoinAt(size_t h, size_t mi);
    // Of vertices at one distance from the hole's corner, the one the bridge goes to, if any.
    using Chooser = std::function<std::optional<size_t>(const std::vector<size_t>&)>;
    // The nearest few distances by plain scans; `checkedUpTo` ends at the last distance looked at.
    std::optional<size_t> ChooseAmongNearest(const Point& m, const Chooser& choose,
                                             std::optional<int128>& checkedUpTo) const;
    // Every farther distance, nearest first, through a heap.
    std::optional<size_t> ChooseBeyond(const Point& m, const Chooser& choose, int128 checkedUpTo) const;
    int128 DistanceSquared(size_t i, const Point& m) const;
    // The first of `passing` in the order a sort of the ring's vertex indices by distance from m
    // gives, ties included.
    size_t FirstInSortedOrder(const Point& m, const std::vector<size_t>& passing) const;
    void Splice(size_t h, size_t mi, size_t j);

    Ring ring;
    std::vector<Ring> pending;
    std::vector<Box> pendingBoxes;
    bool smallCoordinates = false;
};

}  // namespace Meshform
