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
// the polygon work, our own constrained Delaunay triangulator for the triangles).
class TriangulationUtility {
public:
    static bool ClipFill(const std::vector<GraphicalElement::ContourPath>& contourPaths, FillRule fillRule,
                         PolyTreePtr& fillTree);
    static bool ClipStroke(const std::vector<GraphicalElement::ContourPath>& contourPaths, FillRule fillRule,
                           float strokeWidth, float miterLimit, PolyTreePtr& openStrokeTree,
                           PolyTreePtr& closedStrokeTree);
    static bool ClipStencil(const ClipperLib::PolyTree& subject, const ClipperLib::PolyTree& stencil,
                            PolyTreePtr& result);

    // Clipper's strictly simple pass is quadratic (and worse) in a shape's points. From this many
    // points on, a union runs without it and the triangulation cuts rings where they pass a point
    // twice; where nothing touches, the output is the same.
    static size_t fastSimpleFrom;
    static void MakeSimple(ClipperLib::Clipper& clipper, size_t points);

    static bool TriangulatePolyTree(const ClipperLib::PolyTree& polyTree, const Color& color, MeshBuffers& mesh);
    static bool RecurseAndTriangulatePolyTree(const ClipperLib::PolyNode& node, const Color& color, MeshBuffers& mesh);
    // Null for fewer than three points; otherwise a polygon cleaned of duplicate and collinear points.
    static std::optional<TriangulationPolygon> ConvertIntPointsToPolygon(const ClipperLib::Path& path);
    static void AppendToMeshData(const std::vector<TriangulationPolygon::Triangle>& triangles, const Color& color,
                                 MeshBuffers& mesh);
    static void AppendTriangle(const TriangulationPolygon::Triangle& triangle, const Color& color, MeshBuffers& mesh);
};

}  // namespace Meshform
