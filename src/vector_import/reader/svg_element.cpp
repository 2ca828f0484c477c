/*
 * Gives elements their attributes, links them into a tree and picks the class for a tag. An
 * attribute is offered to a chain of steps, and the first step that returns true takes it. Ids and
 * references both go through the owner document's index, so ownerDocument, which AddChild sets,
 * must be there before those attributes arrive. A use target must also be indexed before the use
 * is read.
 */
#include "vector_import/reader/svg_element.h"

#include "vector_import/reader/import_error.h"
#include "vector_import/reader/svg_document.h"
#include "vector_import/shapes/number_tokens.h"
#include "vector_import/shapes/shape_elements.h"

namespace Meshform {

// Children belong to the arena, which destroys every element on its own: no recursion, however deep
// the tree.
SVGElement::~SVGElement() = default;

bool SVGElement::AddAttribute(std::string_view name, std::string_view value) { return AddCoreAttribute(name, value); }

bool SVGElement::AddCoreAttribute(std::string_view name, std::string_view value) {
    if (name != "id") return false;
    id = std::string(value);
    // The index reads the id from the element, so it is assigned first. An empty id, a taken one
    // or a missing document ends in the exception.
    if (!ownerDocument || !ownerDocument->AddElementToIdIndex(this)) {
        throw ImportException("Failed to parse Core attribute " + std::string(name) + " with value " +
                              Abbreviate(value));
    }
    return true;
}

void SVGElement::CopyAttributesFrom(const SVGElement& source) {
    id = source.id;
    // The result is ignored: an id already taken in this document stays with its first holder,
    // where AddCoreAttribute would throw.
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
    // The source's target belongs to the source's document, so the pointer is dropped and the
    // copied href is looked up again here.
    surrogateForElement = nullptr;
    if (href && ownerDocument) {
        const size_t hash = href->find('#');
        surrogateForElement = ownerDocument->GetElementById(hash == std::string::npos ? *href : href->substr(hash + 1));
    }
}

void SVGElement::AddChild(SVGElement* element) {
    // Only the element itself is linked. Children it already has keep their own document pointer,
    // so attach a parent before filling it.
    element->ownerDocument = ownerDocument;
    element->parent = this;
    children.push_back(element);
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
    // The id is what follows the first '#': "#star" and "art.svg#star" both give "star", and a
    // value without '#' is taken whole.
    const std::string target(hash == std::string_view::npos ? value : value.substr(hash + 1));
    SVGElement* found = ownerDocument ? ownerDocument->GetElementById(target) : nullptr;
    if (!found) {
        throw ImportException("Failed to process Use attribute " + std::string(name) + " with value " +
                              Abbreviate(value));
    }
    surrogateForElement = found;
    href = std::string(value);
    return true;
}

namespace {

template <typename T>
SVGElement* Make(ElementArena& arena) {
    // Returning the base pointer gives the factories one signature, so they fit the same table
    // column.
    return arena.Make<T>();
}

// Shapes whose lists grow as they are read keep them in the arena too.
template <typename T>
SVGElement* MakeWithArenaLists(ElementArena& arena) {
    return arena.Make<T>(arena.Memory());
}

struct ElementClass {
    std::string_view tag;
    ElementFactory make;
};

// No tag appears twice, so the order affects only how many comparisons a lookup takes. A class
// without a row here cannot be found by its tag.
constexpr ElementClass ELEMENT_CLASSES[] = {
    {"g", Make<GroupElement>},
    {"path", Make<PathElement>},
    {"polygon", MakeWithArenaLists<PolygonElement>},
    {"polyline", MakeWithArenaLists<PolylineElement>},
    {"line", Make<LineElement>},
    {"ellipse", Make<EllipseElement>},
    {"circle", Make<CircleElement>},
    {"rect", Make<RectElement>},
    {"defs", Make<DefsElement>},
    {"use", Make<UseElement>},
    {"clipPath", Make<ClipPathElement>},
};

}  // namespace

ElementFactory ElementFactoryOf(std::string_view tag) {
    for (const ElementClass& elementClass : ELEMENT_CLASSES) {
        if (tag == elementClass.tag) return elementClass.make;
    }
    return nullptr;
}

}  // namespace Meshform
