#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vector_import/mesh/mesh.h"
#include "vector_import/reader/import_settings.h"
#include "vector_import/reader/svg_document.h"

namespace Meshform {

class XmlReader;

// One import of one SVG document. Import() reads the text into `document` (and, when asked for, one
// layer document per top-level group); a malformed document raises ImportException (and only that).
class MeshformImporter {
public:
    // Feature description -> source lines, in the order the features were first met.
    using UnsupportedFeatures = std::vector<std::pair<std::string, std::vector<int>>>;

    std::string name;
    std::shared_ptr<ImportSettings> importSettings;
    std::shared_ptr<SVGDocument> document;
    std::vector<std::shared_ptr<SVGDocument>> svgDocumentLayers;
    std::string svgData;
    std::vector<std::shared_ptr<Mesh>> meshLayers;
    std::vector<std::string> names;
    std::string errors;
    std::optional<UnsupportedFeatures> unsupportedElements;
    // Fills `svgDocumentLayers`; so does `importSettings->splitMeshesByLayers`. Off by default: the game
    // never reads layers, and a layer copies its whole group a second time.
    bool readLayerDocuments = false;

    MeshformImporter(std::string svgData, std::string name, std::shared_ptr<ImportSettings> settings = nullptr);

    void Import();

    // Triangulates `document` into the combined (bounds only) mesh and one piece per triangle.
    // Failures are logged and give false with both outputs empty; a clip stencil that cannot be
    // built raises ImportException.
    bool Build(std::shared_ptr<Mesh>& mesh, std::optional<std::vector<MeshObject>>& meshes);
    bool BuildMeshesFromDocument(SVGDocument& document, std::shared_ptr<Mesh>& mesh,
                                 std::optional<std::vector<MeshObject>>& meshes, bool moveByPivot);

    void WarnAboutUnsupportedFeature(std::string_view featureDescription, const XmlReader* reader);
    void ShowUnsupportedFeatureIfNeeded();

private:
    std::unordered_map<std::string, size_t> unsupportedIndex;

    void ReadDocument(XmlReader& reader, bool withLayers);
    void WarnAboutUnsupported(std::string_view name, std::string_view kind, const XmlReader& reader);
};

}  // namespace Meshform
