#include "vector_import/triangulation/triangulation_utility.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/log.h"
#include "vector_import/matrix/fixed_point.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/triangulation/exact_predicates.h"

namespace Meshform {

namespace {

using namespace ClipperLib;

constexpr double ARC_TOLERANCE = 0.25;
constexpr double CLEAN_DISTANCE = 1.415;

void WarnAt(LogLevel level, const std::string& message) {
    if (LogLevelAtLeast(level)) Log::Warning(message);
}

struct PointHash {
    size_t operator()(const IntPoint& p) const {
        return std::hash<long long>()(p.X) ^ (std::hash<long long>()(p.Y) * 0x9E3779B97F4A7C15ULL);
    }
};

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

// The strict pass acts where two sides the sweep meets round to the same column (within a grid unit
// of each other) and where a top corner lies on a flat side; a few units of room is well clear of both.
constexpr double CLEARANCE = 4;

// One side of an output ring, from a corner to the next.
struct Side {
    const IntPoint* from;
    const IntPoint* to;
};

// Also no corner on the line through its neighbours: one is kept only where shapes meet along a
// side, where the pass may add a top corner of the input to that side a second time.
bool NoCornerTwice(const TriangulationUtility::PathRefs& output, size_t points) {
    std::unordered_set<IntPoint, PointHash> seen;
    seen.reserve(points);
    for (const Path* ring : output) {
        const size_t n = ring->size();
        for (size_t i = 0; i < n; ++i) {
            const IntPoint &p = (*ring)[(i + n - 1) % n], &v = (*ring)[i], &q = (*ring)[(i + 1) % n];
            if (!seen.insert(v).second) return false;
            if (Orient(p, v, q) == 0) return false;
        }
    }
    return true;
}

// A spike's two sides, at the first sweep line past its tip, must be more than the room apart: the
// pass would cut the tip off where they round to the same column.
bool SpikesWideEnough(const TriangulationUtility::PathRefs& output, const std::vector<cInt>& lines) {
    for (const Path* ring : output) {
        const size_t n = ring->size();
        if (n < 3) continue;
        for (size_t i = 0; i < n; ++i) {
            const IntPoint& v = (*ring)[i];
            const IntPoint& p = (*ring)[(i + n - 1) % n];
            const IntPoint& q = (*ring)[(i + 1) % n];
            cInt line;
            if (p.Y > v.Y && q.Y > v.Y) {
                line = *std::upper_bound(lines.begin(), lines.end(), v.Y);
            } else if (p.Y < v.Y && q.Y < v.Y) {
                line = *(std::lower_bound(lines.begin(), lines.end(), v.Y) - 1);
            } else {
                continue;
            }
            const double h = static_cast<double>(line - v.Y);
            const double xp = static_cast<double>(p.X - v.X) * h / static_cast<double>(p.Y - v.Y);
            const double xq = static_cast<double>(q.X - v.X) * h / static_cast<double>(q.Y - v.Y);
            if (std::fabs(xp - xq) <= CLEARANCE) return false;
        }
    }
    return true;
}

bool Near(const IntPoint& p, const Side& side) {
    const double ax = static_cast<double>(side.from->X - p.X), ay = static_cast<double>(side.from->Y - p.Y);
    const double dx = static_cast<double>(side.to->X - side.from->X),
                 dy = static_cast<double>(side.to->Y - side.from->Y);
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? -(ax * dx + ay * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double cx = ax + t * dx, cy = ay + t * dy;
    return cx * cx + cy * cy <= CLEARANCE * CLEARANCE;
}

// No corner of the input or the output within the room of an output side it does not end. Sides
// are cut into pieces no longer than a cell and filed under every cell their piece comes near; a
// corner is checked against the sides of its own cell. Too much work for the cells proves nothing.
bool CornersClearOfSides(const TriangulationUtility::PathRefs& output, const TriangulationUtility::PathRefs& inputs,
                         size_t points) {
    std::vector<Side> sides;
    sides.reserve(points);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    const auto grow = [&](const IntPoint& p) {
        minX = std::min(minX, static_cast<double>(p.X));
        maxX = std::max(maxX, static_cast<double>(p.X));
        minY = std::min(minY, static_cast<double>(p.Y));
        maxY = std::max(maxY, static_cast<double>(p.Y));
    };
    size_t corners = 0;
    for (const Path* ring : output) {
        for (size_t i = 0; i < ring->size(); ++i) {
            sides.push_back({&(*ring)[i], &(*ring)[(i + 1) % ring->size()]});
            grow((*ring)[i]);
        }
        corners += ring->size();
    }
    for (const Path* path : inputs) {
        for (const IntPoint& p : *path) grow(p);
        corners += path->size();
    }
    if (sides.empty()) return true;
    const double items = static_cast<double>(corners + sides.size());
    const double cell = std::max(4 * CLEARANCE, std::sqrt(std::max(1.0, (maxX - minX) * (maxY - minY)) / items));
    const double rows = std::floor((maxY - minY + 2 * CLEARANCE) / cell) + 2;
    const double budget = 16 * items + 4096;

    std::vector<size_t> cuts(sides.size());
    double pieces = 0;
    for (size_t i = 0; i < sides.size(); ++i) {
        const double dx = static_cast<double>(sides[i].to->X - sides[i].from->X);
        const double dy = static_cast<double>(sides[i].to->Y - sides[i].from->Y);
        pieces += std::max(1.0, std::ceil(std::hypot(dx, dy) / cell));
        if (pieces > budget) return false;
        cuts[i] = static_cast<size_t>(std::max(1.0, std::ceil(std::hypot(dx, dy) / cell)));
    }
    const auto column = [&](double x) { return std::floor((x - minX + CLEARANCE) / cell); };
    const auto row = [&](double y) { return std::floor((y - minY + CLEARANCE) / cell); };
    const auto key = [&](double c, double r) { return static_cast<uint64_t>(c * rows + r); };

    std::vector<std::pair<uint64_t, uint32_t>> filed;
    filed.reserve(static_cast<size_t>(pieces) * 4);
    for (size_t i = 0; i < sides.size(); ++i) {
        const double x0 = static_cast<double>(sides[i].from->X), y0 = static_cast<double>(sides[i].from->Y);
        const double dx = static_cast<double>(sides[i].to->X) - x0, dy = static_cast<double>(sides[i].to->Y) - y0;
        for (size_t k = 0; k < cuts[i]; ++k) {
            const double t0 = static_cast<double>(k) / cuts[i], t1 = static_cast<double>(k + 1) / cuts[i];
            const double ax = x0 + t0 * dx, bx = x0 + t1 * dx, ay = y0 + t0 * dy, by = y0 + t1 * dy;
            const double c0 = column(std::min(ax, bx) - CLEARANCE - 1), c1 = column(std::max(ax, bx) + CLEARANCE + 1);
            const double r0 = row(std::min(ay, by) - CLEARANCE - 1), r1 = row(std::max(ay, by) + CLEARANCE + 1);
            for (double c = c0; c <= c1; ++c) {
                for (double r = r0; r <= r1; ++r) filed.emplace_back(key(c, r), static_cast<uint32_t>(i));
            }
        }
    }
    std::sort(filed.begin(), filed.end());
    filed.erase(std::unique(filed.begin(), filed.end()), filed.end());

    double work = 0;
    const auto clear = [&](const IntPoint& p) {
        const uint64_t here = key(column(static_cast<double>(p.X)), row(static_cast<double>(p.Y)));
        auto it = std::lower_bound(filed.begin(), filed.end(), std::make_pair(here, uint32_t{0}));
        for (; it != filed.end() && it->first == here; ++it) {
            const Side& side = sides[it->second];
            if (p == *side.from || p == *side.to) continue;
            if (Near(p, side)) return false;
            work += 1;
        }
        return work <= 4 * budget;
    };
    for (const Path* ring : output) {
        for (const IntPoint& p : *ring) {
            if (!clear(p)) return false;
        }
    }
    for (const Path* path : inputs) {
        for (const IntPoint& p : *path) {
            if (!clear(p)) return false;
        }
    }
    return true;
}

size_t PointCount(const TriangulationUtility::PathRefs& paths) {
    size_t count = 0;
    for (const Path* path : paths) count += path->size();
    return count;
}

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
    return clipper.Execute(type, out, rule, rule);
}

template <class Out>
bool ExecuteSimpleInto(ClipType type, const TriangulationUtility::PathRefs& subject,
                       const TriangulationUtility::PathRefs& clip, PolyFillType rule, Out& out) {
    if (PointCount(subject) + PointCount(clip) >= TriangulationUtility::fastSimpleFrom) {
        const bool done = Run(false, type, subject, clip, rule, out);
        TriangulationUtility::PathRefs rings, inputs = subject;
        inputs.insert(inputs.end(), clip.begin(), clip.end());
        Collect(out, rings);
        if (done && TriangulationUtility::StrictPassChangesNothing(rings, inputs)) {
            ++TriangulationUtility::simplePassCount.skipped;
            return true;
        }
        if (done && !TriangulationUtility::strictWhenUnproven) {
            ++TriangulationUtility::simplePassCount.unproven;
            return true;
        }
        ++TriangulationUtility::simplePassCount.rerun;
        Clear(out);
    }
    return Run(true, type, subject, clip, rule, out);
}

}  // namespace

size_t TriangulationUtility::fastSimpleFrom = 2000;
bool TriangulationUtility::strictWhenUnproven = false;
TriangulationUtility::SimplePassCount TriangulationUtility::simplePassCount;

bool TriangulationUtility::StrictPassChangesNothing(const PathRefs& output, const PathRefs& inputs) {
    const size_t points = PointCount(output);
    if (!NoCornerTwice(output, points)) return false;
    std::vector<cInt> lines;
    lines.reserve(points + PointCount(inputs));
    for (const PathRefs* paths : {&output, &inputs}) {
        for (const Path* path : *paths) {
            for (const IntPoint& p : *path) lines.push_back(p.Y);
        }
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return SpikesWideEnough(output, lines) && CornersClearOfSides(output, inputs, points);
}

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
    fillTree = std::make_shared<PolyTree>();
    try {
        PathRefs added;
        for (const auto& contour : contourPaths) {
            if (contour.scaledPath.size() > 2) added.push_back(&contour.scaledPath);
        }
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
    if (strokeWidth == 0) return false;
    try {
        ClipperOffset openOffset(miterLimit, ARC_TOLERANCE);
        bool anyOpen = false, anyClosed = false;
        PathRefs closedAdded;
        for (const auto& contour : contourPaths) {
            const size_t n = contour.scaledPath.size();
            if (contour.closed && n > 2) {
                closedAdded.push_back(&contour.scaledPath);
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
        if (!ExecuteSimple(ctUnion, closedAdded, {}, pftEvenOdd, outlines)) return false;
        ClipperOffset ringOffset(miterLimit, ARC_TOLERANCE);
        ringOffset.AddPaths(outlines, jtMiter, etClosedPolygon);
        Paths inner, outer;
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
        return ExecuteSimple(ctIntersection, subjectRefs, stencilRefs, pftNonZero, *result);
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

namespace {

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
