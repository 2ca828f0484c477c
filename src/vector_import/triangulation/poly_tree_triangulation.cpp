#include "vector_import/triangulation/triangulation_utility.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/core/log.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/triangulation/ring_geometry.h"

namespace Meshform {

namespace {

using namespace ClipperLib;

constexpr double CLEAN_DISTANCE = 1.415;

void WarnAt(LogLevel level, const std::string& message) {
    if (LogLevelAtLeast(level)) Log::Warning(message);
}

// Cuts a ring where it passes a point again into loops that do not, in the order they close. A ring
// that passes no point twice comes back whole.
std::vector<Path> SplitWhereItTouches(const Path& ring) {
    std::unordered_map<IntPoint, size_t, PointHash> at;
    at.reserve(ring.size());
    Path open;
    std::vector<Path> loops;
    for (const IntPoint& p : ring) {
        const auto [it, added] = at.try_emplace(p, open.size());
        if (added) {
            open.push_back(p);
            continue;
        }
        const size_t from = it->second;
        if (open.size() - from >= 3) loops.emplace_back(open.begin() + static_cast<long>(from), open.end());
        for (size_t i = from + 1; i < open.size(); ++i) at.erase(open[i]);
        open.resize(from + 1);
    }
    if (open.size() >= 3) loops.push_back(std::move(open));
    return loops;
}

// Does hole lie inside outer? Judged by a corner of the hole that is not on outer's boundary.
bool HoleInside(const Path& hole, const Path& outer) {
    for (const IntPoint& p : hole) {
        const int where = PointInPolygon(p, outer);
        if (where != -1) return where == 1;
    }
    return false;
}

// One polygon with its holes, cleaned, triangulated and appended; false when the outer ring cleans
// away to nothing.
bool TriangulateOne(const Path& outer, const std::vector<const Path*>& holes, const Color& color, MeshBuffers& mesh,
                    std::vector<bool>* holeBuilt = nullptr) {
    Path cleaned;
    CleanPolygon(outer, cleaned, CLEAN_DISTANCE);
    std::optional<TriangulationPolygon> polygon = TriangulationUtility::ConvertIntPointsToPolygon(cleaned);
    if (!polygon) {
        // A sliver that cleaning leaves nothing of: the rest of the shape still counts (icon outlines
        // often start with one).
        WarnAt(LogLevel::ERRORS_AND_WARNINGS, "Building subject polygon failed. Skipping.");
        return false;
    }
    for (size_t i = 0; i < holes.size(); ++i) {
        Path cleanedHole;
        CleanPolygon(*holes[i], cleanedHole, CLEAN_DISTANCE);
        std::optional<TriangulationPolygon> hole = TriangulationUtility::ConvertIntPointsToPolygon(cleanedHole);
        if (holeBuilt) (*holeBuilt)[i] = hole.has_value();
        if (!hole) {
            WarnAt(LogLevel::ERRORS_AND_WARNINGS, "Building hole polygon failed. Skipping.");
            continue;
        }
        polygon->AddHole(hole->Outer());
    }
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
        TriangulationUtility::AppendToMeshData(polygon->triangles, color, mesh);
    } else {
        WarnAt(LogLevel::ERRORS_AND_WARNINGS, "Skipped appending polygon to mesh");
    }
    return true;
}

// An outer ring of the fast union may pass a point twice: where it touches itself, or where a hole
// touches it from inside. Its loops are outer rings (the ring's own turn) and holes (the other turn),
// and so are the loops of its holes the other way round.
bool TriangulateTouching(const PolyNode& node, const std::vector<Path>& loops, const Color& color, MeshBuffers& mesh) {
    std::vector<Path> outers, holes, islands;
    if (loops.size() == 1) {
        outers = loops;  // only its holes touch themselves
    } else {
        for (const Path& loop : loops) (Area(loop) > 0 ? outers : holes).push_back(loop);
    }
    for (const PolyNode* child : node.Childs) {
        std::vector<Path> childLoops = SplitWhereItTouches(child->Contour);
        if (childLoops.size() <= 1) {
            holes.push_back(child->Contour);
            continue;
        }
        for (Path& loop : childLoops) (Area(loop) < 0 ? holes : islands).push_back(std::move(loop));
    }
    bool built = false;
    for (const Path& outer : outers) {
        std::vector<const Path*> inside;
        for (const Path& hole : holes) {
            if (outers.size() == 1 || HoleInside(hole, outer)) inside.push_back(&hole);
        }
        if (TriangulateOne(outer, inside, color, mesh)) built = true;
    }
    for (const Path& island : islands) {
        if (TriangulateOne(island, {}, color, mesh)) built = true;
    }
    return built;
}

}  // namespace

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
        } else if (std::vector<Path> loops = SplitWhereItTouches(node->Contour);
                   loops.size() > 1 || std::any_of(node->Childs.begin(), node->Childs.end(), [](const PolyNode* child) {
                       return SplitWhereItTouches(child->Contour).size() > 1;
                   })) {
            if (TriangulateTouching(*node, loops, color, mesh)) built = true;
            for (const PolyNode* child : node->Childs) {
                if (!child->Childs.empty()) queued.push_back(child);
            }
        } else {
            std::vector<const Path*> holes;
            for (const PolyNode* child : node->Childs) holes.push_back(&child->Contour);
            std::vector<bool> holeBuilt(holes.size(), true);
            const bool polygonBuilt = TriangulateOne(node->Contour, holes, color, mesh, &holeBuilt);
            if (polygonBuilt) built = true;
            // Islands inside a hole that failed to build go with it; those of a sliver's holes stay.
            for (size_t i = 0; i < node->Childs.size(); ++i) {
                if (!node->Childs[i]->Childs.empty() && (holeBuilt[i] || !polygonBuilt))
                    queued.push_back(node->Childs[i]);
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
