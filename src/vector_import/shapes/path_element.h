/*
 * Stores a path as sub-paths of components, where a component holds an end point and the way the
 * segment from its predecessor reaches it. Reading the d attribute fills these lists with absolute
 * coordinates, and building the shape flattens them into one contour per sub-path.
 */
#pragma once

#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "vector_import/shapes/graphical_element.h"
#include "vector_import/shapes/subdivision.h"

namespace Meshform {

class PathElement : public GraphicalElement {
public:
    enum class SegmentType { line = 0, cubic = 1, quadratic = 2, arc = 3 };

    // One point of a path and the segment that leads to it from the previous one.
    struct PathComponent {
        SegmentType segmentType = SegmentType::line;
        glm::vec2 pos{0, 0};
        // The first control of a cubic, or the only one of a quadratic.
        glm::vec2 startCurvePos{0, 0};
        glm::vec2 endCurvePos{0, 0};
        // These flags tell a real control point from a placeholder; mirroring depends on them.
        bool useStartCurvePos = false;
        bool useEndCurvePos = false;
        glm::vec2 arcRadius{0, 0};
        // In radians, already converted from the degrees of the path data.
        float arcRotation = 0;
        bool arcLarge = false;
        bool arcSweep = false;

        explicit PathComponent(glm::vec2 penPos) : pos(penPos), startCurvePos(penPos), endCurvePos(penPos) {}
        PathComponent(float x, float y, float startCurveX, float startCurveY, float endCurveX, float endCurveY);
        PathComponent(float x, float y, float startCurveX, float startCurveY);
        PathComponent(glm::vec2 position, glm::vec2 radius, float rotation, bool largeArc, bool sweep);

        static PathComponent LineTo(float x, float y) { return PathComponent(glm::vec2(x, y)); }

        // Point reflection about `pos`; without a control of its own the result is `pos`, so the
        // following curve starts with no set direction.
        glm::vec2 GetMirroredCurveEndControlPoint() const { return useEndCurvePos ? 2.0f * pos - endCurvePos : pos; }
        glm::vec2 GetMirroredCurveStartControlPoint() const {
            return useStartCurvePos ? 2.0f * pos - startCurvePos : pos;
        }
    };

    struct SubPath {
        bool closed = false;
        std::vector<PathComponent> path;
    };

    std::vector<SubPath> subPaths;

    std::string_view TagName() const override { return "path"; }
    // The cast is unchecked, so `source` has to be a PathElement.
    void CopyAttributesFrom(const SVGElement& source) override {
        GraphicalElement::CopyAttributesFrom(source);
        subPaths = static_cast<const PathElement&>(source).subPaths;
    }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;

    // Reads path data into `subPaths`; unreadable data fails the import. Linear in the text.
    void ParseControlPoints(std::string_view data);

    static void DynamicallySubdivide(const ImportSettings& options, const MakePathPointDelegate& pointMaker, int depth,
                                     float t1, float t2, glm::vec2 v1, glm::vec2 v2, std::vector<glm::vec2>& path) {
        // The qualified name is needed: unqualified, the call would find this member and recurse.
        Meshform::DynamicallySubdivide(options, pointMaker, depth, t1, t2, v1, v2, path);
    }
};

}  // namespace Meshform
