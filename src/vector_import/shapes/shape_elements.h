#pragma once

#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "vector_import/shapes/graphical_element.h"
#include "vector_import/shapes/path_element.h"

namespace Meshform {

class RectElement : public GraphicalElement {
public:
    float x = 0, y = 0, width = 0, height = 0;
    std::string_view TagName() const override { return "rect"; }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;
};

class CircleElement : public GraphicalElement {
public:
    float cx = 0, cy = 0, r = 0;
    std::string_view TagName() const override { return "circle"; }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;
};

class EllipseElement : public GraphicalElement {
public:
    float cx = 0, cy = 0, rx = 0, ry = 0;
    std::string_view TagName() const override { return "ellipse"; }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;
};

class LineElement : public GraphicalElement {
public:
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string_view TagName() const override { return "line"; }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;
};

class PolygonElement : public GraphicalElement {
public:
    std::vector<glm::vec2> points;
    std::string_view TagName() const override { return "polygon"; }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;
};

class PolylineElement : public GraphicalElement {
public:
    std::vector<glm::vec2> points;
    std::string_view TagName() const override { return "polyline"; }
    bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) override;
    std::vector<ContourPath> BuildShape(const ImportSettings& options) const override;
};


}  // namespace Meshform
