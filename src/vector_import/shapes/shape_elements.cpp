#include "vector_import/shapes/shape_elements.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "vector_import/reader/import_error.h"

namespace Meshform {

namespace {

using NamedField = std::pair<std::string_view, float*>;

// Reads a simple shape's numeric attribute into its field; false when the name is not one of them.
bool ReadShapeNumber(std::string_view message, std::initializer_list<NamedField> fields, std::string_view name,
                     std::string_view value) {
    for (const auto& [fieldName, field] : fields) {
        if (name != fieldName) continue;
        const std::optional<float> number = ImportUtilities::ParseNumber(value);
        if (!number) {
            throw ImportException(std::string(message) + std::string(name) + " with value " + std::string(value));
        }
        *field = *number;
        return true;
    }
    return false;
}

}  // namespace

bool GraphicalElement::AddAttribute(std::string_view name, std::string_view value) {
    return AddCoreAttribute(name, value) || AddShapeAttribute(name, value) || AddStyleAttribute(name, value) ||
           AddTransformAttribute(name, value);
}

bool RectElement::AddShapeAttribute(std::string_view name, std::string_view value) {
    return ReadShapeNumber("Failed to parse Rect attribute ", {{"x", &x}, {"y", &y}, {"width", &width}, {"height", &height}},
                           name, value);
}

bool CircleElement::AddShapeAttribute(std::string_view name, std::string_view value) {
    return ReadShapeNumber("Failed to parse Circle attribute ", {{"cx", &cx}, {"cy", &cy}, {"r", &r}}, name, value);
}

bool EllipseElement::AddShapeAttribute(std::string_view name, std::string_view value) {
    return ReadShapeNumber("Failed to parse Ellipse attribute ", {{"cx", &cx}, {"cy", &cy}, {"rx", &rx}, {"ry", &ry}},
                           name, value);
}

bool LineElement::AddShapeAttribute(std::string_view name, std::string_view value) {
    return ReadShapeNumber("Failed to parse Line attribute ", {{"x1", &x1}, {"y1", &y1}, {"x2", &x2}, {"y2", &y2}},
                           name, value);
}

// Point lists and path data are read with the outlines (next step of the import).
bool PolygonElement::AddShapeAttribute(std::string_view, std::string_view) { return false; }
bool PolylineElement::AddShapeAttribute(std::string_view, std::string_view) { return false; }
bool PathElement::AddShapeAttribute(std::string_view, std::string_view) { return false; }

}  // namespace Meshform
