#pragma once

#include <string_view>

#include "vector_import/matrix/fixed_point.h"
#include "vector_import/reader/svg_element.h"

namespace Meshform {

// Base of the seven shapes: core -> shape -> style -> transform.
class GraphicalElement : public StylableElement {
public:
    static constexpr double fixedPointScale = FIXED_POINT_SCALE;

    bool AddAttribute(std::string_view attributeName, std::string_view attributeValue) override;

    // The shape's own geometry attributes; false for any other name.
    virtual bool AddShapeAttribute(std::string_view attributeName, std::string_view attributeValue) = 0;
};

}  // namespace Meshform
