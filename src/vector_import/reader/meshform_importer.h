#pragma once

#include <functional>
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
    std::string_view svgData;  // the owned copy, or the caller's text while the importer lives
    std::vector<std::shared_ptr<Mesh>> meshLayers;
    std::vector<std::string> names;
    std::string errors;
    std::optional<UnsupportedFeatures> unsupportedElements;
    // The id of each layer's group (none when it has none), one entry per layer, whenever layers are
    // read: what a tool needs to know of them without holding them.
    std::vector<std::optional<std::string>> layerIds;
    // Keeps every layer document in `svgDocumentLayers`. Off by default: the game never reads layers,
    // and a layer copies its whole group a second time (half a million empty groups would hold
    // half a million documents).
    bool readLayerDocuments = false;
    // Reads the layers only to fill `layerIds`, one layer document at a time. So does
    // `importSettings->splitMeshesByLayers`, whose Build reads each layer again as it meshes it.
    bool listLayers = false;

    // Text that outlives the importer, read where it is instead of copied.
    struct BorrowedText {
        std::string_view text;
    };

    MeshformImporter(std::string svgData, std::string name, std::shared_ptr<ImportSettings> settings = nullptr);
    MeshformImporter(BorrowedText svgData, std::string name, std::shared_ptr<ImportSettings> settings = nullptr);
    MeshformImporter(const MeshformImporter&) = delete;
    MeshformImporter& operator=(const MeshformImporter&) = delete;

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
    // Takes each layer document once its group has ended (or reading stopped inside it).
    using LayerSink = std::function<void(std::shared_ptr<SVGDocument>)>;

    std::unordered_map<std::string, size_t> unsupportedIndex;
    std::string ownedText;

    // Reads the text into `into`, handing layers to `layers` when there is one; `record`: unsupported
    // features go to the report.
    void ReadDocument(XmlReader& reader, std::shared_ptr<SVGDocument>& into, const LayerSink* layers, bool record);
    // Each layer document in order: the kept ones, or else read again from the text one at a time.
    void ForEachLayerDocument(const std::function<void(size_t, SVGDocument&)>& take);
    void WarnAboutUnsupported(std::string_view name, std::string_view kind, const XmlReader& reader);
};

}  // namespace Meshform
