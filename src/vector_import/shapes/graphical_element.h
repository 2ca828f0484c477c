#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <polyclipping/clipper.hpp>

#include "vector_import/matrix/fixed_point.h"
#include "vector_import/reader/import_settings.h"
#include "vector_import/reader/svg_element.h"
#include "vector_import/triangulation/cascade_context.h"

namespace Meshform {

// Base of the seven shapes: core -> shape -> style -> transform.
class GraphicalElement : public StylableElement {
public:
    static constexpr double fixedPointScale = FIXED_POINT_SCALE;
    // Lets a plain filled triangle skip the clipper (same triangles either way); tests turn it off
    // to compare both paths.
    static inline bool triangleFillShortcut = true;
    // Lets a revisit in the same state repeat the last output (and a clip path its last stencil)
    // instead of computing it again; tests turn it off to compare.
    static inline bool reuseRevisits = true;

    // One outline contour in the element's own user units (before any transform).
    struct ContourPath {
        bool closed = false;
        std::vector<glm::vec2> path;
        ClipperLib::Path scaledPath;

        ContourPath() = default;
        ContourPath(bool closed, std::vector<glm::vec2> path) : closed(closed), path(std::move(path)) {}

        void PopulateScaledPath();
    };

    using PolyTreePtr = std::shared_ptr<ClipperLib::PolyTree>;

    // What triangulating the shape builds: its outline and polygon trees, rebuilt every time.
    struct ShapeWork {
        std::vector<ContourPath> contourPaths;
        PolyTreePtr stencilTree;
        PolyTreePtr fillTree;
        PolyTreePtr openStrokeTree;
        PolyTreePtr closedStrokeTree;
        // The last visit's output (a range of the walk's lists) and the state it was drawn in, for
        // a revisit in the same state.
        ShapeDrawState lastState;
        LoggedLines lastLog;
        StencilState stencilState;  // what stencilTree was built for
        LoggedLines stencilLog;
        bool lastOutput = false;
        size_t outputStart = 0;
        size_t outputCount = 0;
    };

    // Made on first use and kept apart from the element: a plain filled triangle never needs it, and
    // a picture's tens of thousands of elements are read and walked faster the smaller they are.
    ShapeWork& Work() {
        if (!work) work = std::make_unique<ShapeWork>();
        return *work;
    }

    bool AddAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    GraphicalElement* AsShape() override { return this; }

    // The shape's own geometry attributes; false for any other name.
    virtual bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) = 0;

    // The outline, with curves flattened by the settings' subdivision rules.
    virtual std::vector<ContourPath> BuildShape(const ImportSettings& options) const = 0;

    // The three corners when the outline is exactly one triangle given by its points (polygons
    // and polylines), so that a plain filled triangle needs no contour lists at all.
    virtual bool LoneTriangle(std::array<glm::vec2, 3>&) const { return false; }

    // Fill, then closed stroke, then open stroke, each clipped by the context's stencil.
    bool Triangulate(const CascadeContext& parentCascadeContext, const ImportSettings& options,
                     MeshBuffers& mesh) override;
    bool BuildCountour(const ImportSettings& options);
    bool ClipShape(const CascadeContext& cascadeContext, const ImportSettings& options);
    bool BuildStencil(const CascadeContext& cascadeContext, const ImportSettings& options);
    static void ApplyTransformation(const PolyTreePtr& shapes, const Matrix& transformation);

private:
    bool DrawShape(const CascadeContext& context, const ImportSettings& options, MeshBuffers& mesh);
    void RepeatOutput(MeshBuffers& mesh) const;
    // Counts the outline's points against the walk's limit on clipping.
    void ChargeContour(const CascadeContext& context);
    bool TryTriangleFill(const CascadeContext& context, const ImportSettings& options, MeshBuffers& mesh);

    std::unique_ptr<ShapeWork> work;
};

}  // namespace Meshform
