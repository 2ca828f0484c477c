/*
 * Holds the six shapes other than the path, which it includes, so one include gives all seven.
 * Each shape keeps plain geometry fields that start at zero or empty, are filled attribute by
 * attribute, and are turned into a single contour when the outline is built. Copying takes over
 * the base attributes first and then the shape's own fields.
 */
#pragma once

#include <memory_resource>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "vector_import/shapes/graphical_element.h"
#include "vector_import/shapes/path_element.h"

namespace Meshform {

class RectElement : public GraphicalElement {
public:
    // Attributes that are not given stay 0, so a rect without a width collapses to a line.
    float x = 0, y = 0, width = 0, height = 0;
    std::string_view TagName() const override { return "rect"; }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;
    // A field added to the class must be added here too, or copies lose it. The cast is unchecked,
    // so `source` must be of the same class; the other shapes follow the same pattern.
    void CopyAttributesFrom(const SVGElement& source) override {
        GraphicalElement::CopyAttributesFrom(source);
        const auto& o = static_cast<const RectElement&>(source);
        x = o.x;
        y = o.y;
        width = o.width;
        height = o.height;
    }
};

class CircleElement : public GraphicalElement {
public:
    float cx = 0, cy = 0, r = 0;
    std::string_view TagName() const override { return "circle"; }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;
    void CopyAttributesFrom(const SVGElement& source) override {
        GraphicalElement::CopyAttributesFrom(source);
        const auto& o = static_cast<const CircleElement&>(source);
        cx = o.cx;
        cy = o.cy;
        r = o.r;
    }
};

class EllipseElement : public GraphicalElement {
public:
    // The radii are separate, and neither is derived from the other when only one is given.
    float cx = 0, cy = 0, rx = 0, ry = 0;
    std::string_view TagName() const override { return "ellipse"; }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;
    void CopyAttributesFrom(const SVGElement& source) override {
        GraphicalElement::CopyAttributesFrom(source);
        const auto& o = static_cast<const EllipseElement&>(source);
        cx = o.cx;
        cy = o.cy;
        rx = o.rx;
        ry = o.ry;
    }
};

class LineElement : public GraphicalElement {
public:
    // Absolute end points, so a missing pair places that end at the origin.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string_view TagName() const override { return "line"; }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;
    void CopyAttributesFrom(const SVGElement& source) override {
        GraphicalElement::CopyAttributesFrom(source);
        const auto& o = static_cast<const LineElement&>(source);
        x1 = o.x1;
        y1 = o.y1;
        x2 = o.x2;
        y2 = o.y2;
    }
};

class PolygonElement : public GraphicalElement {
public:
    std::pmr::vector<glm::vec2> points;

    // The element does not own `memory`, which must outlive it because the points are allocated
    // from it and given back to it.
    explicit PolygonElement(std::pmr::memory_resource* memory = std::pmr::get_default_resource()) : points(memory) {}
    std::string_view TagName() const override { return "polygon"; }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;
    void CopyAttributesFrom(const SVGElement& source) override {
        GraphicalElement::CopyAttributesFrom(source);
        const auto& o = static_cast<const PolygonElement&>(source);
        // Copies the points but keeps this element's own memory resource, as a polymorphic
        // allocator is not passed on by copy assignment. The copy thus does not depend on the
        // source's memory.
        points = o.points;
    }
    // Counts the points as listed, so a triangle that repeats its first point has four and goes
    // through the contour lists. `corners` is written only when the result is true.
    bool LoneTriangle(std::array<glm::vec2, 3>& corners) const override {
        if (points.size() != 3) return false;
        corners = {points[0], points[1], points[2]};
        return true;
    }
};

class PolylineElement : public GraphicalElement {
public:
    std::pmr::vector<glm::vec2> points;

    // The same lifetime rule holds as for the polygon's memory.
    explicit PolylineElement(std::pmr::memory_resource* memory = std::pmr::get_default_resource()) : points(memory) {}
    std::string_view TagName() const override { return "polyline"; }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;
    void CopyAttributesFrom(const SVGElement& source) override {
        GraphicalElement::CopyAttributesFrom(source);
        const auto& o = static_cast<const PolylineElement&>(source);
        points = o.points;
    }
    // Three points fill the same triangle whether or not the outline is closed, so the answer
    // matches the polygon's; BuildShape still reports the contour as open.
    bool LoneTriangle(std::array<glm::vec2, 3>& corners) const override {
        if (points.size() != 3) return false;
        corners = {points[0], points[1], points[2]};
        return true;
    }
};

}  // namespace Meshform
