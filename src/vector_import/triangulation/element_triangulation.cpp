// How the elements of the tree turn into triangles: groups and use walk, shapes fill and stroke,
// clip paths make stencils.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/log.h"
#include "vector_import/matrix/fixed_point.h"
#include "vector_import/matrix/matrix_utils.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/reader/svg_document.h"
#include "vector_import/shapes/graphical_element.h"
#include "vector_import/shapes/number_tokens.h"
#include "vector_import/triangulation/cascade_context.h"
#include "vector_import/triangulation/triangulation_utility.h"

namespace Meshform {

namespace {

// Marks an element as being walked through; meeting it again while marked is a cycle.
class ActiveScope {
public:
    ActiveScope(SVGElement& element, const char* what) : element(element) {
        if (element.walkActive) {
            throw ImportException(std::string(what) +
                                  (element.id ? " '" + Abbreviate(*element.id) + "'" : std::string()) +
                                  " refers to itself. Document may be malformed.");
        }
        element.walkActive = true;
    }
    ~ActiveScope() { element.walkActive = false; }
    ActiveScope(const ActiveScope&) = delete;
    ActiveScope& operator=(const ActiveScope&) = delete;

private:
    SVGElement& element;
};

// Takes the log lines written while it lives; Finish hands them on to the log as it was and
// returns them, to be written again when what was computed is reused.
class LogRecording {
public:
    LogRecording() {
        outer = Log::SetSink([this](Log::Severity severity, std::string_view message) {
            lines.emplace_back(severity, std::string(message));
        });
    }
    ~LogRecording() { Finish(); }
    LogRecording(const LogRecording&) = delete;
    LogRecording& operator=(const LogRecording&) = delete;

    LoggedLines Finish() {
        if (!finished) {
            finished = true;
            Log::SetSink(std::move(outer));
            Replay(lines);
        }
        return std::move(lines);
    }

    static void Replay(const LoggedLines& lines) {
        for (const auto& [severity, message] : lines) Log::Write(severity, message);
    }

private:
    Log::Sink outer;
    LoggedLines lines;
    bool finished = false;
};

std::string Label(const SVGElement& element) {
    return !element.id || element.id->empty() ? "no ID set" : "ID: " + Abbreviate(*element.id);
}

void ErrorAtWarningLevel(const std::string& message) {
    if (LogLevelAtLeast(LogLevel::ERRORS_AND_WARNINGS)) Log::Error(message);
}

// True when corner p is well clear of the cleaning distance (1.415 units, squared 2.002225) from the
// opposite side qr, and that side is longer than it.
bool ClearOfCleaning(const ClipperLib::IntPoint& p, const ClipperLib::IntPoint& q, const ClipperLib::IntPoint& r) {
    constexpr double SAFE_SQUARED = 2.2;
    constexpr double RANGE = 1e15;  // far inside the clipper's range, and exact in double
    if (std::fabs(static_cast<double>(p.X)) > RANGE || std::fabs(static_cast<double>(p.Y)) > RANGE) return false;
    const double dx = static_cast<double>(r.X) - q.X, dy = static_cast<double>(r.Y) - q.Y;
    const double side = dx * dx + dy * dy;
    const double cross = dx * (static_cast<double>(p.Y) - q.Y) - dy * (static_cast<double>(p.X) - q.X);
    return side > SAFE_SQUARED && cross * cross > SAFE_SQUARED * side;
}

// The triangulator sums products of coordinates in 128 bits: 2^48 grid units (2^35 user units) leave
// room for rings of millions of points, and no real picture comes near it.
constexpr long long MAX_GRID_COORDINATE = 1LL << 48;

bool InGridRange(const ClipperLib::IntPoint& p) {
    return p.X >= -MAX_GRID_COORDINATE && p.X <= MAX_GRID_COORDINATE && p.Y >= -MAX_GRID_COORDINATE &&
           p.Y <= MAX_GRID_COORDINATE;
}

[[noreturn]] void RefuseCoordinates() {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Coordinates too large: a shape reaches beyond %.3g user units, more than the import can hold",
                  static_cast<double>(MAX_GRID_COORDINATE) / FIXED_POINT_SCALE);
    throw ImportException(text);
}

// Refuses the drawing when a shape leaves the range the grid holds: a saturated or overflowing
// coordinate would silently lose holes or pieces.
void CheckGridRange(const ClipperLib::Path& path) {
    for (const ClipperLib::IntPoint& p : path) {
        if (!InGridRange(p)) RefuseCoordinates();
    }
}

void CheckGridRange(const PolyTreePtr& tree) {
    if (!tree) return;
    for (const ClipperLib::PolyNode* node = tree->GetFirst(); node; node = node->GetNext())
        CheckGridRange(node->Contour);
}

// The stencil is an even-odd union: two equal copies of a path change every point's crossing count
// by two, so they cancel. `use` repeats a shape exactly, and a clipper pass over thousands of equal
// copies takes minutes. A path met MANY_COPIES times or more is kept once when its count is odd and
// dropped when even; the region is the same either way. Fewer copies are left to the clipper as they
// are, because its pieces then come out in the order they always had.
constexpr size_t MANY_COPIES = 8;

ClipperLib::Paths WithoutCancellingPairs(ClipperLib::Paths paths) {
    std::vector<size_t> order(paths.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto less = [&](size_t a, size_t b) {
        const ClipperLib::Path &p = paths[a], &q = paths[b];
        if (p.size() != q.size()) return p.size() < q.size();
        for (size_t k = 0; k < p.size(); ++k) {
            if (p[k].X != q[k].X) return p[k].X < q[k].X;
            if (p[k].Y != q[k].Y) return p[k].Y < q[k].Y;
        }
        return a < b;
    };
    std::sort(order.begin(), order.end(), less);
    std::vector<bool> keep(paths.size(), false);
    bool anyCancelled = false;
    for (size_t i = 0; i < order.size();) {
        size_t j = i + 1;
        while (j < order.size() && paths[order[j]] == paths[order[i]]) ++j;
        if (j - i >= MANY_COPIES) {
            keep[order[i]] = (j - i) % 2 == 1;  // the first copy stands for the survivor
            anyCancelled = true;
        } else {
            for (size_t k = i; k < j; ++k) keep[order[k]] = true;
        }
        i = j;
    }
    if (!anyCancelled) return paths;
    ClipperLib::Paths kept;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (keep[i]) kept.push_back(std::move(paths[i]));
    }
    return kept;
}

// The clipper's own bound on coordinates (its "full range").
bool InClipperRange(const ClipperLib::Paths& paths) {
    constexpr ClipperLib::cInt LIMIT = 0x3FFFFFFFFFFFFFFFLL;
    for (const ClipperLib::Path& path : paths) {
        for (const ClipperLib::IntPoint& p : path) {
            if (p.X > LIMIT || p.Y > LIMIT || p.X < -LIMIT || p.Y < -LIMIT) return false;
        }
    }
    return true;
}

bool IsIdentity(const Matrix& m) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (m(i, j) != (i == j ? 1.0 : 0.0)) return false;
        }
    }
    return true;
}

}  // namespace

bool SVGElement::Triangulate(const CascadeContext& parentCascadeContext, const ImportSettings& options,
                             MeshBuffers& mesh) {
    const CascadeContext context = parentCascadeContext.GatherElement(*this);
    for (const auto& child : children) {
        if (mesh.Full()) break;
        child->Triangulate(context, options, mesh);
    }
    return true;
}

bool UseElement::Triangulate(const CascadeContext& parentCascadeContext, const ImportSettings& options,
                             MeshBuffers& mesh) {
    const CascadeContext context = parentCascadeContext.GatherElement(*this);
    if (!surrogateForElement || mesh.Full()) return true;
    ActiveScope active(*this, "The use element");
    return surrogateForElement->Triangulate(context, options, mesh);
}

std::shared_ptr<ClipperLib::PolyTree> ClipPathElement::GetStencil(const CascadeContext& userCascadeContext) {
    ActiveScope active(*this, "The clip path");
    const StencilState state = userCascadeContext.StencilStateHere();
    if (stencil && state.walk != 0 && state == stencilState && GraphicalElement::reuseRevisits) {
        LogRecording::Replay(stencilLog);
        return stencil;
    }
    stencilState = StencilState{};
    LogRecording recording;
    const ImportSettings defaults;
    const ImportSettings& settings =
        ownerDocument && ownerDocument->importSettings ? *ownerDocument->importSettings : defaults;

    ClipperLib::Paths subjects, scratch;
    // The visit recurses along the clip path's own subtree (bounded by the walk's depth limit).
    const auto visit = [&](auto& self, SVGElement& node, const CascadeContext& parent) -> void {
        const CascadeContext context = parent.GatherElement(node);
        if (auto* shape = node.AsShape()) {
            // A shape met again in the same state (through `use`) has its stencil already.
            GraphicalElement::ShapeWork& w = shape->Work();
            const StencilState here = context.StencilStateHere();
            if (GraphicalElement::reuseRevisits && w.stencilTree && here.walk != 0 && here == w.stencilState) {
                LogRecording::Replay(w.stencilLog);
            } else {
                w.stencilState = StencilState{};
                LogRecording built;
                if (!shape->BuildStencil(context, settings)) throw ImportException("Building shape stencil failed");
                w.stencilLog = built.Finish();
                w.stencilState = here;
            }
            if (const PolyTreePtr& tree = w.stencilTree) {
                ClipperLib::PolyTreeToPaths(*tree, scratch);  // which empties its list first
                // The clipper would refuse these points when they are added; refuse them here, at
                // the shape that brings them, as it always was.
                if (!InClipperRange(scratch)) throw ImportException("Building shape stencil failed");
                subjects.insert(subjects.end(), scratch.begin(), scratch.end());
            }
        }
        if (auto* use = node.AsUse()) {
            if (use->surrogateForElement) {
                ActiveScope usedHere(*use, "The use element");
                self(self, *use->surrogateForElement, context);
            }
            return;
        }
        for (const auto& child : node.children) self(self, *child, context);
    };
    visit(visit, *this, userCascadeContext);

    const bool anyShape = !subjects.empty();
    if (userCascadeContext.guard) {
        size_t points = 0;
        for (const ClipperLib::Path& path : subjects) points += path.size();
        userCascadeContext.guard->Charge(points);
    }
    const ClipperLib::Paths kept = WithoutCancellingPairs(std::move(subjects));
    TriangulationUtility::PathRefs added;
    for (const ClipperLib::Path& path : kept) added.push_back(&path);
    stencil = std::make_shared<ClipperLib::PolyTree>();
    // Shapes that all cancel out leave an empty stencil, as the clipper makes of them: everything
    // it clips disappears. (A clip path without any shape is no stencil at all.)
    if (!(anyShape && kept.empty())) {
        bool built = false;
        try {
            built =
                TriangulationUtility::ExecuteSimple(ClipperLib::ctUnion, added, {}, ClipperLib::pftEvenOdd, *stencil);
        } catch (const ClipperLib::clipperException&) {
            throw ImportException("Building shape stencil failed");
        }
        if (!built) stencil.reset();
    }
    stencilLog = recording.Finish();
    stencilState = state;
    return stencil;
}

void GraphicalElement::ContourPath::PopulateScaledPath() {
    scaledPath.clear();
    scaledPath.reserve(path.size());
    for (const glm::vec2& p : path) scaledPath.push_back(ImportUtilities::ConvertToScaledPoint(p));
}

bool GraphicalElement::BuildCountour(const ImportSettings& options) {
    std::vector<ContourPath>& contourPaths = Work().contourPaths;
    contourPaths = BuildShape(options);
    if (contourPaths.empty()) return false;
    for (ContourPath& contour : contourPaths) {
        contour.PopulateScaledPath();
        CheckGridRange(contour.scaledPath);
    }
    return true;
}

void GraphicalElement::ApplyTransformation(const PolyTreePtr& shapes, const Matrix& transformation) {
    if (!shapes || shapes->Total() == 0 || shapes->Childs.empty() || IsIdentity(transformation)) return;
    std::vector<ClipperLib::PolyNode*> stack(shapes->Childs.begin(), shapes->Childs.end());
    while (!stack.empty()) {
        ClipperLib::PolyNode* node = stack.back();
        stack.pop_back();
        for (ClipperLib::IntPoint& point : node->Contour)
            point = MatrixUtils::MultiplyScaledPoint(transformation, point);
        stack.insert(stack.end(), node->Childs.begin(), node->Childs.end());
    }
}

bool GraphicalElement::ClipShape(const CascadeContext& context, const ImportSettings& options) {
    if (!BuildCountour(options)) return false;
    ShapeWork& w = Work();
    ChargeContour(context);
    w.fillTree.reset();
    w.openStrokeTree.reset();
    w.closedStrokeTree.reset();
    const GraphicalAttributes& a = context.graphicalAttributes;
    if (*a.useFill && !TriangulationUtility::ClipFill(w.contourPaths, *a.fillRule, w.fillTree)) return false;
    if (*a.useStroke && !TriangulationUtility::ClipStroke(w.contourPaths, *a.fillRule, *a.strokeWidth,
                                                          *a.strokeMiterLimit, w.openStrokeTree, w.closedStrokeTree)) {
        return false;
    }
    const Matrix& transform = context.transformAttributes.combinedTransform();
    ApplyTransformation(w.fillTree, transform);
    ApplyTransformation(w.closedStrokeTree, transform);
    ApplyTransformation(w.openStrokeTree, transform);
    for (const PolyTreePtr* tree : {&w.fillTree, &w.closedStrokeTree, &w.openStrokeTree}) CheckGridRange(*tree);
    return true;
}

void GraphicalElement::ChargeContour(const CascadeContext& context) {
    if (!context.guard) return;
    size_t points = 0;
    for (const ContourPath& contour : Work().contourPaths) points += contour.scaledPath.size();
    context.guard->Charge(points);
}

bool GraphicalElement::BuildStencil(const CascadeContext& context, const ImportSettings& options) {
    if (!BuildCountour(options)) return false;
    ShapeWork& w = Work();
    ChargeContour(context);
    if (!TriangulationUtility::ClipFill(w.contourPaths, *context.graphicalAttributes.clipRule, w.stencilTree)) {
        return false;
    }
    ApplyTransformation(w.stencilTree, context.transformAttributes.combinedTransform());
    CheckGridRange(w.stencilTree);
    return true;
}

// A filled triangle without stroke or clip comes out of the clipper as the same three points, and
// out of cleaning unchanged when no corner is near another corner or the opposite side; then its
// triangulation is the triangle itself. Anything less clear-cut takes the general path.
bool GraphicalElement::TryTriangleFill(const CascadeContext& context, const ImportSettings& options,
                                       MeshBuffers& mesh) {
    const GraphicalAttributes& a = context.graphicalAttributes;
    if (!triangleFillShortcut || !*a.useFill || *a.useStroke || context.clipStencil) return false;
    std::array<ClipperLib::IntPoint, 3> ring;
    std::array<glm::vec2, 3> corners;
    if (LoneTriangle(corners)) {
        for (int i = 0; i < 3; ++i) ring[i] = ImportUtilities::ConvertToScaledPoint(corners[i]);
    } else {
        if (!BuildCountour(options) || Work().contourPaths.size() != 1) return false;
        const ClipperLib::Path& scaled = Work().contourPaths[0].scaledPath;
        if (!(scaled.size() == 3 || (scaled.size() == 4 && scaled[0] == scaled[3]))) return false;
        ring = {scaled[0], scaled[1], scaled[2]};
    }
    // An empty list is the identity: no product to form.
    const TransformAttributes& transforms = context.transformAttributes;
    if (!transforms.transforms.empty() && !IsIdentity(transforms.combinedTransform())) {
        for (ClipperLib::IntPoint& p : ring) p = MatrixUtils::MultiplyScaledPoint(transforms.combinedTransform(), p);
    }
    if (!InGridRange(ring[0]) || !InGridRange(ring[1]) || !InGridRange(ring[2])) return false;
    if (!ClearOfCleaning(ring[0], ring[1], ring[2]) || !ClearOfCleaning(ring[1], ring[2], ring[0]) ||
        !ClearOfCleaning(ring[2], ring[0], ring[1])) {
        return false;
    }
    const Color fill{a.fillColor->r, a.fillColor->g, a.fillColor->b, *a.fillOpacity * *a.opacity};
    TriangulationUtility::AppendTriangle(TriangulationPolygon::TriangleOf(ring[0], ring[1], ring[2]), fill, mesh);
    if (work) {
        work->fillTree.reset();
        work->openStrokeTree.reset();
        work->closedStrokeTree.reset();
    }
    return true;
}

bool GraphicalElement::Triangulate(const CascadeContext& parentCascadeContext, const ImportSettings& options,
                                   MeshBuffers& mesh) {
    const CascadeContext context = parentCascadeContext.GatherElement(*this);
    if (TryTriangleFill(context, options, mesh)) return true;
    ShapeDrawState state = ShapeDrawState::Of(context, mesh);
    if (reuseRevisits && work && work->lastOutput && state.SameAs(work->lastState)) {
        LogRecording::Replay(work->lastLog);
        RepeatOutput(mesh);
        return true;
    }
    if (work) work->lastOutput = false;
    const size_t start = mesh.meshVertices.size();
    LogRecording recording;
    if (!DrawShape(context, options, mesh)) return false;
    ShapeWork& w = Work();
    w.lastLog = recording.Finish();
    w.lastState = std::move(state);
    w.lastOutput = true;
    w.outputStart = start;
    w.outputCount = mesh.meshVertices.size() - start;
    return true;
}

void GraphicalElement::RepeatOutput(MeshBuffers& mesh) const {
    // Three vertices a triangle, indices counting up: the copy is the last output moved along.
    const size_t start = work->outputStart, count = work->outputCount;
    const size_t first = mesh.meshVertices.size();
    // No exact reserve here: repeated a thousand times it would defeat the lists' doubling.
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3 vertex = mesh.meshVertices[start + i];
        const Color color = mesh.meshVertexColors[start + i];
        mesh.meshVertices.push_back(vertex);
        mesh.meshVertexColors.push_back(color);
        mesh.meshTriangles.push_back(static_cast<int>(first + i));
    }
}

bool GraphicalElement::DrawShape(const CascadeContext& context, const ImportSettings& options, MeshBuffers& mesh) {
    if (!ClipShape(context, options)) {
        ErrorAtWarningLevel("Shape (" + Label(*this) + ") contour building failed");
        return false;
    }
    ShapeWork& w = Work();
    if (context.clipStencil) {
        for (PolyTreePtr* tree : {&w.fillTree, &w.closedStrokeTree, &w.openStrokeTree}) {
            if (!*tree) continue;
            PolyTreePtr clipped;
            if (context.guard) context.guard->Charge(PointCount(**tree) + PointCount(*context.clipStencil));
            TriangulationUtility::ClipStencil(**tree, *context.clipStencil, clipped);
            *tree = clipped;
        }
    }
    const GraphicalAttributes& a = context.graphicalAttributes;
    const Color fill{a.fillColor->r, a.fillColor->g, a.fillColor->b, *a.fillOpacity * *a.opacity};
    const Color stroke{a.strokeColor->r, a.strokeColor->g, a.strokeColor->b, *a.strokeOpacity * *a.opacity};

    const struct {
        const PolyTreePtr& tree;
        const Color& color;
        const char* what;
    } parts[] = {{w.fillTree, fill, ") fill failed"},
                 {w.closedStrokeTree, stroke, ") closed stroke failed"},
                 {w.openStrokeTree, stroke, ") open stroke failed"}};
    for (const auto& part : parts) {
        if (mesh.Full()) break;
        if (!part.tree || part.tree->Total() == 0) continue;
        if (!TriangulationUtility::TriangulatePolyTree(*part.tree, part.color, mesh)) {
            ErrorAtWarningLevel("Triangulating shape (" + Label(*this) + part.what);
            return false;
        }
    }
    return true;
}

}  // namespace Meshform
