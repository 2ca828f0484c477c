/*
 * Runs the unions, differences and intersections behind fills, strokes and stencils, and picks for
 * each shape the cheapest way to strictly simple output. The public methods gather borrowed
 * pointers to paths, so the paths must outlive the call, and hand them to ExecuteSimple. Large
 * inputs are first run without Clipper's strict pass; smaller ones bound for a tree, if their
 * sides meet often, may get their rings nested separately. What those routes turn down falls
 * through to a plain strict run. The thresholds and the counters are static and shared by all
 * calls.
 */
#include "vector_import/triangulation/triangulation_utility.h"

#include <algorithm>
#include <type_traits>

#include "vector_import/matrix/fixed_point.h"

namespace Meshform {

namespace {

using namespace ClipperLib;

// In grid units. Clipper uses it for round joins and ends, while the offsets below are mitred with
// butt ends.
constexpr double ARC_TOLERANCE = 0.25;

// Takes outer rings and holes alike, flattened. The pointers lead into the tree's own nodes and
// dangle once it is cleared.
void Collect(const PolyTree& tree, TriangulationUtility::PathRefs& rings) {
    for (const PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) rings.push_back(&node->Contour);
}

void Collect(const Paths& paths, TriangulationUtility::PathRefs& rings) {
    for (const Path& path : paths) rings.push_back(&path);
}

void Clear(PolyTree& tree) { tree.Clear(); }
void Clear(Paths& paths) { paths.clear(); }

// A fresh clipper for every run: a second run of one clipper may order its output differently.
template <class Out>
bool Run(bool strict, ClipType type, const TriangulationUtility::PathRefs& subject,
         const TriangulationUtility::PathRefs& clip, PolyFillType rule, Out& out) {
    Clipper clipper;
    for (const Path* path : subject) clipper.AddPath(*path, ptSubject, true);
    for (const Path* path : clip) clipper.AddPath(*path, ptClip, true);
    clipper.StrictlySimple(strict);
    // The strict pass keeps points between collinear neighbours; so must the run without it. (Set
    // after the paths are in: as they are added, the setting decides which corners they keep.)
    clipper.PreserveCollinear(!strict);
    // The one fill rule decides what is inside for both subject and clip.
    return clipper.Execute(type, out, rule, rule);
}

// `out`, made without the pass (`done` when that worked), is kept where the pass is proven to
// change nothing and, unless tests ask for the pass, where it is not. False (and `out` emptied)
// when it must be made again with the pass.
template <class Out>
bool Keep(bool done, bool proven, Out& out) {
    if (done && proven) {
        ++TriangulationUtility::simplePassCount.skipped;
        return true;
    }
    if (done && !TriangulationUtility::strictWhenUnproven) {
        ++TriangulationUtility::simplePassCount.unproven;
        return true;
    }
    // A failed run ends up here too, not just an unproven one. Emptying `out` lets the next run
    // start from nothing.
    ++TriangulationUtility::simplePassCount.rerun;
    Clear(out);
    return false;
}

// The collected rings point into `out`, so the proof has to be finished before Keep may clear it.
template <class Out>
bool KeepWithoutThePass(ClipType type, const TriangulationUtility::PathRefs& subject,
                        const TriangulationUtility::PathRefs& clip, const TriangulationUtility::PathRefs& inputs,
                        PolyFillType rule, Out& out) {
    const bool done = Run(false, type, subject, clip, rule, out);
    TriangulationUtility::PathRefs rings;
    Collect(out, rings);
    return Keep(done, done && TriangulationUtility::StrictPassChangesNothing(rings, inputs), out);
}

// Into a list the pass costs what the sweep and its splits cost; only its tree's hole assignment
// tests every ring at every split. What the sweep makes without the pass tells how much that is
// (or that the pass would change nothing).
bool NestWhereAffordable(ClipType type, const TriangulationUtility::PathRefs& subject,
                         const TriangulationUtility::PathRefs& clip, const TriangulationUtility::PathRefs& inputs,
                         PolyFillType rule, PolyTree& out) {
    const bool done = Run(false, type, subject, clip, rule, out);
    TriangulationUtility::PathRefs loose;
    Collect(out, loose);
    const bool proven = done && TriangulationUtility::StrictPassChangesNothing(loose, inputs);
    // Keep also settles the over-budget case: the loose result stays as unproven, or, with
    // strictWhenUnproven set, is emptied so that the caller makes the strict run.
    if (!done || proven || TriangulationUtility::NestingWork(loose) > TriangulationUtility::nestingBudget) {
        return Keep(done, proven, out);
    }
    // A list spares the strict pass its hole assignment. From the clearing of `out` on, the
    // pointers in `loose` are dead and must not be read.
    Paths rings;
    out.Clear();
    if (!Run(true, type, subject, clip, rule, rings)) return false;
    // As the tree leaves them out.
    rings.erase(std::remove_if(rings.begin(), rings.end(), [](const Path& ring) { return ring.size() < 3; }),
                rings.end());
    if (TriangulationUtility::NestRings(rings, out)) {
        ++TriangulationUtility::simplePassCount.nested;
        return true;
    }
    // NestRings gave up over its budget and may have left a half-built tree. The loose result was
    // cleared earlier, so it has to be made again.
    out.Clear();
    return KeepWithoutThePass(type, subject, clip, inputs, rule, out);
}

template <class Out>
bool ExecuteSimpleInto(ClipType type, const TriangulationUtility::PathRefs& subject,
                       const TriangulationUtility::PathRefs& clip, PolyFillType rule, Out& out) {
    // Subject and clip together, because the size test, the meeting count and the proof must all
    // see every side that takes part.
    TriangulationUtility::PathRefs inputs = subject;
    inputs.insert(inputs.end(), clip.begin(), clip.end());
    // The limit itself takes the fast route: with 2000, an input of 2000 points does and one of
    // 1999 does not.
    if (PointCount(inputs) >= TriangulationUtility::fastSimpleFrom) {
        if (KeepWithoutThePass(type, subject, clip, inputs, rule, out)) return true;
    } else if constexpr (std::is_same_v<Out, PolyTree>) {
        // Compiled for trees alone: a list has no holes to assign, and NestWhereAffordable accepts
        // nothing but a PolyTree.
        if (TriangulationUtility::SidesMeetOften(inputs, TriangulationUtility::nestFromMeetings) &&
            NestWhereAffordable(type, subject, clip, inputs, rule, out)) {
            return true;
        }
    }
    // Reached with `out` untouched or emptied by the route that declined.
    return Run(true, type, subject, clip, rule, out);
}

}  // namespace

size_t PointCount(const TriangulationUtility::PathRefs& paths) {
    size_t count = 0;
    for (const Path* path : paths) count += path->size();
    return count;
}

size_t TriangulationUtility::fastSimpleFrom = 2000;
bool TriangulationUtility::strictWhenUnproven = false;
size_t TriangulationUtility::nestFromMeetings = 4096;
// 1,073,741,824 steps; work of exactly that much is still within the budget.
double TriangulationUtility::nestingBudget = 1 << 30;
TriangulationUtility::SimplePassCount TriangulationUtility::simplePassCount;

bool TriangulationUtility::ExecuteSimple(ClipType type, const PathRefs& subject, const PathRefs& clip,
                                         PolyFillType rule, PolyTree& out) {
    return ExecuteSimpleInto(type, subject, clip, rule, out);
}

bool TriangulationUtility::ExecuteSimple(ClipType type, const PathRefs& subject, const PathRefs& clip,
                                         PolyFillType rule, Paths& out) {
    return ExecuteSimpleInto(type, subject, clip, rule, out);
}

PolyFillType ToClipperFill(FillRule rule) { return rule == FillRule::EvenOdd ? pftEvenOdd : pftNonZero; }

// The clipper refuses coordinates beyond its range by throwing; here that is an ordinary failure.
bool TriangulationUtility::ClipFill(const std::vector<GraphicalElement::ContourPath>& contourPaths, FillRule fillRule,
                                    PolyTreePtr& fillTree) {
    // Made before anything can fail, so the caller gets a tree, if an empty one, even when false
    // is returned.
    fillTree = std::make_shared<PolyTree>();
    try {
        PathRefs added;
        for (const auto& contour : contourPaths) {
            // The contour's `closed` flag is not asked: an open contour is filled as if its ends
            // were joined.
            if (contour.scaledPath.size() > 2) added.push_back(&contour.scaledPath);
        }
        // Nothing to fill counts as success with an empty tree.
        if (added.empty()) return true;
        return ExecuteSimple(ctUnion, added, {}, ToClipperFill(fillRule), *fillTree);
    } catch (const clipperException&) {
        return false;
    }
}

bool TriangulationUtility::ClipStroke(const std::vector<GraphicalElement::ContourPath>& contourPaths, FillRule fillRule,
                                      float strokeWidth, float miterLimit, PolyTreePtr& openStrokeTree,
                                      PolyTreePtr& closedStrokeTree) {
    openStrokeTree = std::make_shared<PolyTree>();
    closedStrokeTree = std::make_shared<PolyTree>();
    // No width is reported as false, with both trees present and empty.
    if (strokeWidth == 0) return false;
    try {
        ClipperOffset openOffset(miterLimit, ARC_TOLERANCE);
        bool anyOpen = false, anyClosed = false;
        PathRefs closedAdded;
        for (const auto& contour : contourPaths) {
            const size_t n = contour.scaledPath.size();
            // A closed contour of two points has no inside and is stroked as an open line; a
            // single point is dropped.
            if (contour.closed && n > 2) {
                closedAdded.push_back(&contour.scaledPath);
                anyClosed = true;
            } else if (n >= 2) {
                openOffset.AddPath(contour.scaledPath, jtMiter, etOpenButt);
                anyOpen = true;
            }
        }
        // Each side of the line gets half the width, in grid units: a width of 2 gives 8192 on a
        // grid of 1/8192.
        const double halfWidth = static_cast<double>(strokeWidth) * 0.5 * FIXED_POINT_SCALE;
        if (anyOpen) openOffset.Execute(*openStrokeTree, halfWidth);
        if (!anyClosed) return true;

        Paths outlines;
        // The union resolves crossings and winds holes against their outer rings, which the
        // offsetter needs to tell growing from shrinking. The caller's fill rule comes in only at
        // the final difference.
        if (!ExecuteSimple(ctUnion, closedAdded, {}, pftEvenOdd, outlines)) return false;
        ClipperOffset ringOffset(miterLimit, ARC_TOLERANCE);
        ringOffset.AddPaths(outlines, jtMiter, etClosedPolygon);
        Paths inner, outer;
        // The closed stroke is the grown outline minus the shrunk one. A square of side 10 with
        // width 2 gives 12 minus 8, a band 2 wide. Where the shrunk outline vanishes, the stroke
        // is solid.
        ringOffset.Execute(inner, -static_cast<double>(strokeWidth) * FIXED_POINT_SCALE * 0.5);
        ringOffset.Execute(outer, static_cast<double>(strokeWidth) * FIXED_POINT_SCALE * 0.5);

        PathRefs outerRefs, innerRefs;
        Collect(outer, outerRefs);
        Collect(inner, innerRefs);
        return ExecuteSimple(ctDifference, outerRefs, innerRefs, ToClipperFill(fillRule), *closedStrokeTree);
    } catch (const clipperException&) {
        return false;
    }
}

bool TriangulationUtility::ClipStencil(const PolyTree& subject, const PolyTree& stencil, PolyTreePtr& result) {
    result = std::make_shared<PolyTree>();
    try {
        Paths subjectPaths, stencilPaths;
        PolyTreeToPaths(subject, subjectPaths);
        PolyTreeToPaths(stencil, stencilPaths);
        PathRefs subjectRefs, stencilRefs;
        Collect(subjectPaths, subjectRefs);
        Collect(stencilPaths, stencilRefs);
        // Flattening loses the nesting but not the winding. An outer ring counts +1 and its hole
        // -1, so the sum inside the hole is 0 and the nonzero rule leaves it out.
        return ExecuteSimple(ctIntersection, subjectRefs, stencilRefs, pftNonZero, *result);
    } catch (const clipperException&) {
        return false;
    }
}

}  // namespace Meshform
