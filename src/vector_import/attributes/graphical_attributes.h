#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vector_import/attributes/import_utilities.h"

namespace Meshform {

enum class FillRule { EvenOdd, NonZero };

// How an element is painted. Every field is optional: absent means "not given at this level".
class GraphicalAttributes {
public:
    std::optional<float> opacity;
    std::optional<bool> useFill;
    std::optional<Color> fillColor;
    std::optional<float> fillOpacity;
    std::optional<bool> useStroke;
    std::optional<float> strokeWidth;
    std::optional<Color> strokeColor;
    std::optional<float> strokeOpacity;
    std::optional<float> strokeMiterLimit;
    std::optional<FillRule> fillRule;
    std::optional<std::string> clipPath;
    std::optional<FillRule> clipRule;

    // The values in force at the root of a document.
    static GraphicalAttributes CreateDefault();

    // True when the name is a presentation attribute and its value was taken; false for other
    // names. A known name with an unreadable value fails the import.
    bool AddAttribute(std::string_view attributeName, std::string_view attributeValue);

    // Merges `other` (a child's record) onto this one: opacities multiply, the rest is overridden.
    void Gather(const GraphicalAttributes& other);

private:
    bool AddStyle(std::string_view value);
};

}  // namespace Meshform
