// How the elements of the tree turn into triangles: groups and use walk, shapes fill and stroke,
// clip paths make stencils.
#include <array>
#include <cmath>
#include <string>

#include "platform/core/log.h"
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
    const ImportSettings defaults;
    const ImportSettings& settings =
        ownerDocument && ownerDocument->importSettings ? *ownerDocument->importSettings : defaults;

    ClipperLib::Clipper engine;
    engine.StrictlySimple(true);
    ClipperLib::Paths scratch;
    // The visit recurses along the clip path's own subtree (bounded by the walk's depth limit).
    const auto visit = [&](auto& self, SVGElement& node, const CascadeContext& parent) -> void {
        const CascadeContext context = parent.GatherElement(node);
        if (auto* shape = node.AsShape()) {
            if (!shape->BuildStencil(context, settings)) throw ImportException("Building shape stencil failed");
            if (const PolyTreePtr& tree = shape->Work().stencilTree) {
                scratch.clear();
                ClipperLib::PolyTreeToPaths(*tree, scratch);
                try {
                    engine.AddPaths(scratch, ClipperLib::ptSubject, true);
                } catch (const ClipperLib::clipperException&) {
                    throw ImportException("Building shape stencil failed");
                }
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

    stencil = std::make_shared<ClipperLib::PolyTree>();
    if (!engine.Execute(ClipperLib::ctUnion, *stencil, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) {
        stencil.reset();
    }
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
    for (ContourPath& contour : contourPaths) contour.PopulateScaledPath();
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
    return true;
}

bool GraphicalElement::BuildStencil(const CascadeContext& context, const ImportSettings& options) {
    if (!BuildCountour(options)) return false;
    ShapeWork& w = Work();
    if (!TriangulationUtility::ClipFill(w.contourPaths, *context.graphicalAttributes.clipRule, w.stencilTree)) {
        return false;
    }
    ApplyTransformation(w.stencilTree, context.transformAttributes.combinedTransform());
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
    if (!ClipShape(context, options)) {
        ErrorAtWarningLevel("Shape (" + Label(*this) + ") contour building failed");
        return false;
    }
    ShapeWork& w = Work();
    if (context.clipStencil) {
        for (PolyTreePtr* tree : {&w.fillTree, &w.closedStrokeTree, &w.openStrokeTree}) {
            if (!*tree) continue;
            PolyTreePtr clipped;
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
        if (!part.tree || part.tree->Total() == 0) continue;
        if (!TriangulationUtility::TriangulatePolyTree(*part.tree, part.color, mesh)) {
            ErrorAtWarningLevel("Triangulating shape (" + Label(*this) + part.what);
            return false;
        }
    }
    return true;
}

}  // namespace Meshform
