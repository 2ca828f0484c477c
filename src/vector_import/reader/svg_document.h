#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "vector_import/reader/import_settings.h"
#include "vector_import/reader/svg_element.h"

namespace Meshform {

// One document: a root group (which carries no attributes) and the id index of its elements.
class SVGDocument {
public:
    // Every element but the root; first, so that it outlives everything that links to its elements.
    ElementArena arena;
    std::unique_ptr<GroupElement> rootElement;
    std::shared_ptr<ImportSettings> importSettings;
    std::unordered_map<std::string, SVGElement*> elementsById;

    SVGDocument();
    ~SVGDocument();
    SVGDocument(const SVGDocument&) = delete;
    SVGDocument& operator=(const SVGDocument&) = delete;

    // False for a null element, no or empty id, an element of another document, or a taken id.
    bool AddElementToIdIndex(SVGElement* element);
    SVGElement* GetElementById(const std::string& id) const;

    // Stores the settings and triangulates the whole tree into `mesh`.
    bool Triangulate(std::shared_ptr<ImportSettings> options, MeshBuffers& mesh);

    // The id of the root's first child (a layer's group), or the root's own (none).
    std::optional<std::string> GetRootID() const;
};

}  // namespace Meshform
