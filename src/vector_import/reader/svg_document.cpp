/*
 * Keeps the element tree's id index and starts triangulation at the root; a lookup sees only the
 * ids entered so far.
 */
#include "vector_import/reader/svg_document.h"

#include "vector_import/triangulation/cascade_context.h"

namespace Meshform {

SVGDocument::SVGDocument() : rootElement(std::make_unique<GroupElement>()) { rootElement->ownerDocument = this; }

SVGDocument::~SVGDocument() = default;

bool SVGDocument::AddElementToIdIndex(SVGElement* element) {
    if (!element || !element->id || element->id->empty() || element->ownerDocument != this) return false;
    // emplace keeps the first element under an id and returns false for a later one, so a
    // duplicate cannot redirect references.
    return elementsById.emplace(*element->id, element).second;
}

SVGElement* SVGDocument::GetElementById(const std::string& id) const {
    const auto found = elementsById.find(id);
    return found == elementsById.end() ? nullptr : found->second;
}

bool SVGDocument::Triangulate(std::shared_ptr<ImportSettings> options, MeshBuffers& mesh) {
    // The pointer is moved from here, so the call below has to read the settings through the
    // member.
    importSettings = std::move(options);
    // Most elements of a low-poly picture are one triangle each.
    mesh.Reserve(mesh.meshVertices.size() + 3 * arena.ElementCount());
    return rootElement->Triangulate(CascadeContext(), *importSettings, mesh);
}

std::optional<std::string> SVGDocument::GetRootID() const {
    if (rootElement->children.empty()) return rootElement->id;
    return rootElement->children.front()->id;
}

}  // namespace Meshform
