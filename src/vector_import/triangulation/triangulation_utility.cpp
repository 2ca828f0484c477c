#include "vector_import/triangulation/triangulation_utility.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"
#include "vector_import/matrix/fixed_point.h"
#include "vector_import/reader/global_settings.h"

namespace Meshform {

namespace {

using namespace ClipperLib;

constexpr double ARC_TOLERANCE = 0.25;
constexpr double CLEAN_DISTANCE = 1.415;

void WarnAt(LogLevel level, const std::string& message) {
    if (LogLevelAtLeast(level)) Log::Warning(message);
}

}  // namespace

PolyFillType ToClipperFill(FillRule rule) { return rule == FillRule::EvenOdd ? pftEvenOdd : pftNonZero; }

// The clipper refuses coordinates beyond its range by throwing; here that is an ordinary failure.
bool TriangulationUtility::ClipFill(const std::vector<GraphicalElement::ContourPath>& contourPaths, FillRule fillRule,
                                    PolyTreePtr& fillTree) {
    fillTree = std::make_shared<PolyTree>();
    try {
        Clipper clipper;
        clipper.StrictlySimple(true);
        bool added = false;
        for (const auto& contour : contourPaths) {
            if (contour.scaledPath.size() > 2) {
                clipper.AddPath(contour.scaledPath, ptSubject, true);
                added = true;
            }
        }
        if (!added) return true;
        const PolyFillType rule = ToClipperFill(fillRule);
        return clipper.Execute(ctUnion, *fillTree, rule, rule);
    } catch (const clipperException&) {
        return false;
    }
}

bool TriangulationUtility::ClipStroke(const std::vector<GraphicalElement::ContourPath>& contourPaths, FillRule fillRule,
                                      float strokeWidth, float miterLimit, PolyTreePtr& openStrokeTree,
                                      PolyTreePtr& closedStrokeTree) {
    openStrokeTree = std::make_shared<PolyTree>();
    closedStrokeTree = std::make_shared<PolyTree>();
    if (strokeWidth == 0) return false;
    try {
        ClipperOffset openOffset(miterLimit, ARC_TOLERANCE);
        Clipper closedUnion;
        closedUnion.StrictlySimple(true);
        bool anyOpen = false, anyClosed = false;
        for (const auto& contour : contourPaths) {
            const size_t n = contour.scaledPath.size();
            if (contour.closed && n > 2) {
                closedUnion.AddPath(contour.scaledPath, ptSubject, true);
                anyClosed = true;
            } else if (n >= 2) {
                openOffset.AddPath(contour.scaledPath, jtMiter, etOpenButt);
                anyOpen = true;
            }
        }
        const double halfWidth = static_cast<double>(strokeWidth) * 0.5 * FIXED_POINT_SCALE;
        if (anyOpen) openOffset.Execute(*openStrokeTree, halfWidth);
        if (!anyClosed) return true;

        Paths outlines;
        if (!closedUnion.Execute(ctUnion, outlines, pftEvenOdd, pftEvenOdd)) return false;
        ClipperOffset ringOffset(miterLimit, ARC_TOLERANCE);
        ringOffset.AddPaths(outlines, jtMiter, etClosedPolygon);
        Paths inner, outer;
        ringOffset.Execute(inner, -static_cast<double>(strokeWidth) * FIXED_POINT_SCALE * 0.5);
        ringOffset.Execute(outer, static_cast<double>(strokeWidth) * FIXED_POINT_SCALE * 0.5);

        Clipper ring;
        ring.StrictlySimple(true);
        ring.AddPaths(outer, ptSubject, true);
        ring.AddPaths(inner, ptClip, true);
        const PolyFillType rule = ToClipperFill(fillRule);
        return ring.Execute(ctDifference, *closedStrokeTree, rule, rule);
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
        Clipper clipper;
        clipper.StrictlySimple(true);
        clipper.AddPaths(subjectPaths, ptSubject, true);
        clipper.AddPaths(stencilPaths, ptClip, true);
        return clipper.Execute(ctIntersection, *result, pftNonZero, pftNonZero);
    } catch (const clipperException&) {
        return false;
    }
}

bool TriangulationUtility::TriangulatePolyTree(const PolyTree& polyTree, const Color& color, MeshBuffers& mesh) {
    if (polyTree.Childs.empty()) {
        WarnAt(LogLevel::ERRORS_AND_WARNINGS, "Polytree is empty. Cannot triangulate.");
        return false;
    }
    // Fails only when no polygon of the tree could be built: a sliver among real pieces is dropped alone.
    bool built = false;
    for (const PolyNode* child : polyTree.Childs) {
        if (mesh.Full()) break;
        if (RecurseAndTriangulatePolyTree(*child, color, mesh)) built = true;
    }
    return built || mesh.Full();
}

// Depth first, with an explicit stack: islands nested in holes nested in islands can go deep.
bool TriangulationUtility::RecurseAndTriangulatePolyTree(const PolyNode& top, const Color& color, MeshBuffers& mesh) {
    std::vector<const PolyNode*> stack{&top};
    bool built = false;
    while (!stack.empty() && !mesh.Full()) {
        const PolyNode* node = stack.back();
        stack.pop_back();
        std::vector<const PolyNode*> queued;
        if (node->IsHole()) {
            queued.assign(node->Childs.begin(), node->Childs.end());
        } else {
            Path cleaned;
            CleanPolygon(node->Contour, cleaned, CLEAN_DISTANCE);
            std::optional<TriangulationPolygon> polygon = ConvertIntPointsToPolygon(cleaned);
            if (!polygon) {
                // A sliver that cleaning leaves nothing of: the rest of the shape still counts (icon
                // outlines often start with one), and so do islands inside its holes.
                WarnAt(LogLevel::ERRORS_AND_WARNINGS, "Building subject polygon failed. Skipping.");
                for (const PolyNode* child : node->Childs) {
                    if (!child->Childs.empty()) queued.push_back(child);
                }
                for (auto it = queued.rbegin(); it != queued.rend(); ++it) stack.push_back(*it);
                continue;
            }
            for (const PolyNode* child : node->Childs) {
                Path cleanedHole;
                CleanPolygon(child->Contour, cleanedHole, CLEAN_DISTANCE);
                std::optional<TriangulationPolygon> hole = ConvertIntPointsToPolygon(cleanedHole);
                if (!hole) {
                    WarnAt(LogLevel::ERRORS_AND_WARNINGS, "Building hole polygon failed. Skipping.");
                    continue;
                }
                polygon->AddHole(hole->Outer());
                if (!child->Childs.empty()) queued.push_back(child);
            }
            built = true;
            try {
                // Only as many triangles as take the document past its vertex limit: it fails then.
                const size_t room = (MAX_MESH_VERTICES - std::min(MAX_MESH_VERTICES, mesh.meshVertices.size())) / 3;
                polygon->Triangulate(room + 1);
            } catch (const TriangulationException& e) {
                if (LogLevelAtLeast(LogLevel::ERRORS)) {
                    Log::Error(std::string("Polygon triangulation failed with an exception: ") + e.what());
                }
            }
            if (!polygon->triangles.empty()) {
                AppendToMeshData(polygon->triangles, color, mesh);
            } else {
                WarnAt(LogLevel::ERRORS_AND_WARNINGS, "Skipped appending polygon to mesh");
            }
        }
        for (auto it = queued.rbegin(); it != queued.rend(); ++it) stack.push_back(*it);
    }
    return built;
}

std::optional<TriangulationPolygon> TriangulationUtility::ConvertIntPointsToPolygon(const Path& path) {
    if (path.size() < 3) return std::nullopt;
    TriangulationPolygon polygon(path);
    polygon.RemoveDuplicateNeighborPoints();
    polygon.Simplify();
    if (LogLevelAtLeast(LogLevel::ERRORS_AND_WARNINGS) && GlobalSettings::Get().extraDevelopementChecks) {
        const std::string problem = polygon.ValidityProblem();
        if (!problem.empty()) {
            WarnAt(LogLevel::ERRORS_WARNINGS_AND_INFO,
                   "Polygon validity check reported a potential problem: " + problem);
        }
    }
    return polygon;
}

void TriangulationUtility::AppendToMeshData(const std::vector<TriangulationPolygon::Triangle>& triangles,
                                            const Color& color, MeshBuffers& mesh) {
    for (const auto& triangle : triangles) AppendTriangle(triangle, color, mesh);
}

void TriangulationUtility::AppendTriangle(const TriangulationPolygon::Triangle& triangle, const Color& color,
                                          MeshBuffers& mesh) {
    const int first = static_cast<int>(mesh.meshVertices.size());
    for (const TriangulationPoint& p : triangle) {
        // SVG's y grows downward; the mesh's grows upward.
        mesh.meshVertices.emplace_back(static_cast<float>(p.x), -static_cast<float>(p.y), 0.0f);
        mesh.meshVertexColors.push_back(color);
    }
    for (int i = 0; i < 3; ++i) mesh.meshTriangles.push_back(first + i);
}

}  // namespace Meshform
