#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "vector_import/attributes/graphical_attributes.h"
#include "vector_import/shapes/graphical_element.h"
#include "vector_import/triangulation/cascade_context.h"
#include "vector_import/triangulation/triangulation_polygon.h"

namespace Meshform {

using PolyTreePtr = std::shared_ptr<ClipperLib::PolyTree>;

ClipperLib::PolyFillType ToClipperFill(FillRule rule);

// Clipping, offsetting and triangulation of outlines on the fixed-point grid (Clipper 6.4.2 for
// the polygon work, our own constrained Delaunay triangulator for the triangles). The clipping is in
// triangulation_utility.cpp, the proof that the strict pass would change nothing in
// strict_pass_proof.cpp, the triangulation of polygon trees in poly_tree_triangulation.cpp.
class TriangulationUtility {
public:
    static bool ClipFill(const std::vector<GraphicalElement::ContourPath>& contourPaths, FillRule fillRule,
                         PolyTreePtr& fillTree);
    static bool ClipStroke(const std::vector<GraphicalElement::ContourPath>& contourPaths, FillRule fillRule,
                           float strokeWidth, float miterLimit, PolyTreePtr& openStrokeTree,
                           PolyTreePtr& closedStrokeTree);
    static bool ClipStencil(const ClipperLib::PolyTree& subject, const ClipperLib::PolyTree& stencil,
                            PolyTreePtr& result);

    // Clipper's strictly simple pass is quadratic (and worse) in a shape's points: minutes for a
    // 200 KB picture. From this many points on, the clipper runs without it. Where that result is
    // proven to be what the pass would give, it is the same picture; elsewhere the triangulation cuts
    // the rings where they touch themselves (same area and pieces, other triangles), unless
    // `strictWhenUnproven` asks for the pass however long it takes (tests compare the two).
    static size_t fastSimpleFrom;
    static bool strictWhenUnproven;
    using PathRefs = std::vector<const ClipperLib::Path*>;
    // Clips closed `subject` paths by closed `clip` paths with strictly simple output. Throws the
    // clipper's exception for points beyond its range.
    static bool ExecuteSimple(ClipperLib::ClipType type, const PathRefs& subject, const PathRefs& clip,
                              ClipperLib::PolyFillType rule, ClipperLib::PolyTree& out);
    static bool ExecuteSimple(ClipperLib::ClipType type, const PathRefs& subject, const PathRefs& clip,
                              ClipperLib::PolyFillType rule, ClipperLib::Paths& out);
    // Whether the strict pass would change nothing of `output` (the rings of a run without it, with
    // collinear points kept) made from `inputs`: no corner twice, no corner near a side it does not
    // end, no spike narrower than the pass's rounding where the sweep crosses it.
    static bool StrictPassChangesNothing(const PathRefs& output, const PathRefs& inputs);
    // The pass's own hole assignment is quadratic in the rings it splits (each split tests every
    // ring): seconds for a 1,400-point zig-zag whose sides cross. Where more than this many pairs
    // of a shape's sides meet, the pass runs into a list of rings and they are nested here.
    static size_t nestFromMeetings;
    // Whether more than `limit` pairs of sides of `paths` (not neighbours on a path, unless one
    // doubles back) have boxes that overlap once grown by a grid unit; also when they pile up too
    // much to tell.
    static bool SidesMeetOften(const PathRefs& paths, size_t limit);
    // The steps the pass and the nesting here would take on `loose`, the rings of a run without the
    // pass: the pass looks for each ring's corners met twice corner by corner, splits the ring at
    // each, and every split is one more ring to nest. Beyond `nestingBudget` the shape is left to the
    // fast union, as a large one is.
    static double NestingWork(const PathRefs& loose);
    static double nestingBudget;
    // Nests `rings` (a strict run's, in its order, each of three points or more) into `tree` by
    // containment, children in ring order: the pass's own tree wherever that nests them right.
    // False, and `rings` and `tree` not to be used, when it would take more than `nestingBudget`.
    static bool NestRings(ClipperLib::Paths& rings, ClipperLib::PolyTree& tree);
    // How often the pass was skipped, and how often it had to run after all, since the last reset.
    struct SimplePassCount {
        size_t skipped = 0;
        size_t rerun = 0;
        size_t unproven = 0;  // kept without the pass, not proven the same
        size_t nested = 0;    // the pass's rings, nested here
    };
    static SimplePassCount simplePassCount;

    static bool TriangulatePolyTree(const ClipperLib::PolyTree& polyTree, const Color& color, MeshBuffers& mesh);
    static bool RecurseAndTriangulatePolyTree(const ClipperLib::PolyNode& node, const Color& color, MeshBuffers& mesh);
    // Null for fewer than three points; otherwise a polygon cleaned of duplicate and collinear points.
    static std::optional<TriangulationPolygon> ConvertIntPointsToPolygon(const ClipperLib::Path& path);
    static void AppendToMeshData(const std::vector<TriangulationPolygon::Triangle>& triangles, const Color& color,
                                 MeshBuffers& mesh);
    static void AppendTriangle(const TriangulationPolygon::Triangle& triangle, const Color& color, MeshBuffers& mesh);
};

// The number of points of all the paths.
size_t PointCount(const TriangulationUtility::PathRefs& paths);

}  // namespace Meshform
