#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "vector_import/reader/svg_document.h"

namespace Meshform {

// Builds one document from element starts, attributes and element ends. A null entry on the build
// stack means "inside an element that has no place in the tree": everything under it is dropped.
class DocumentParser {
public:
    std::shared_ptr<SVGDocument> currentDocument;
    std::optional<std::vector<SVGElement*>> buildStack;

    std::shared_ptr<SVGDocument> BeginDocument();
    void EndDocument() {}

    // False for a tag without an element class (its subtree is then dropped).
    bool BeginElement(std::string_view type);
    void EndElement();
    bool AddAttribute(std::string_view attrName, std::string_view attrValue);
    // The innermost open element (null inside a dropped one, or before any document).
    SVGElement* Top() const { return buildStack && !buildStack->empty() ? buildStack->back() : nullptr; }

private:
    void CheckStack() const;
};

}  // namespace Meshform
