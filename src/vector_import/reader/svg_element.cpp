#include "vector_import/reader/svg_element.h"

#include "vector_import/reader/import_error.h"
#include "vector_import/reader/svg_document.h"
#include "vector_import/shapes/shape_elements.h"

namespace Meshform {

// Dismantles the subtree with a work list: a deep tree must not recurse through the destructors.
SVGElement::~SVGElement() {
    std::vector<std::unique_ptr<SVGElement>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<SVGElement> element = std::move(pending.back());
        pending.pop_back();
        for (auto& child : element->children) pending.push_back(std::move(child));
        element->children.clear();
    }
}

bool SVGElement::AddAttribute(std::string_view name, std::string_view value) { return AddCoreAttribute(name, value); }

bool SVGElement::AddCoreAttribute(std::string_view name, std::string_view value) {
    if (name != "id") return false;
    id = std::string(value);
    if (!ownerDocument || !ownerDocument->AddElementToIdIndex(this)) {
        throw ImportException("Failed to parse Core attribute " + std::string(name) + " with value " +
                              std::string(value));
    }
    return true;
}

void SVGElement::CopyAttributesFrom(const SVGElement& source) {
    id = source.id;
    if (id && ownerDocument) ownerDocument->AddElementToIdIndex(this);
}

void StylableElement::CopyAttributesFrom(const SVGElement& source) {
    SVGElement::CopyAttributesFrom(source);
    const auto& other = static_cast<const StylableElement&>(source);
    localGraphicalAttributes = other.localGraphicalAttributes;
    localTransformAttributes = other.localTransformAttributes;
}

void UseElement::CopyAttributesFrom(const SVGElement& source) {
    StylableElement::CopyAttributesFrom(source);
    href = static_cast<const UseElement&>(source).href;
    surrogateForElement = nullptr;
    if (href && ownerDocument) {
        const size_t hash = href->find('#');
        surrogateForElement = ownerDocument->GetElementById(hash == std::string::npos ? *href : href->substr(hash + 1));
    }
}

void SVGElement::AddChild(std::unique_ptr<SVGElement> element) {
    element->ownerDocument = ownerDocument;
    element->parent = this;
    children.push_back(std::move(element));
}

bool StylableElement::AddAttribute(std::string_view name, std::string_view value) {
    return AddCoreAttribute(name, value) || AddStyleAttribute(name, value) || AddTransformAttribute(name, value);
}

bool UseElement::AddAttribute(std::string_view name, std::string_view value) {
    return AddCoreAttribute(name, value) || AddUseAttribute(name, value) || AddStyleAttribute(name, value) ||
           AddTransformAttribute(name, value);
}

bool UseElement::AddUseAttribute(std::string_view name, std::string_view value) {
    if (name != "xlink:href") return false;
    const size_t hash = value.find('#');
    const std::string target(hash == std::string_view::npos ? value : value.substr(hash + 1));
    SVGElement* found = ownerDocument ? ownerDocument->GetElementById(target) : nullptr;
    if (!found) {
        throw ImportException("Failed to process Use attribute " + std::string(name) + " with value " +
                              std::string(value));
    }
    surrogateForElement = found;
    href = std::string(value);
    return true;
}

std::unique_ptr<SVGElement> CreateElement(std::string_view tag) {
    if (tag == "g") return std::make_unique<GroupElement>();
    if (tag == "path") return std::make_unique<PathElement>();
    if (tag == "polygon") return std::make_unique<PolygonElement>();
    if (tag == "polyline") return std::make_unique<PolylineElement>();
    if (tag == "line") return std::make_unique<LineElement>();
    if (tag == "ellipse") return std::make_unique<EllipseElement>();
    if (tag == "circle") return std::make_unique<CircleElement>();
    if (tag == "rect") return std::make_unique<RectElement>();
    if (tag == "defs") return std::make_unique<DefsElement>();
    if (tag == "use") return std::make_unique<UseElement>();
    if (tag == "clipPath") return std::make_unique<ClipPathElement>();
    return nullptr;
}

}  // namespace Meshform
