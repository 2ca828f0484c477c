#include "vector_import/reader/meshform_importer.h"

#include <exception>

#include "platform/core/log.h"
#include "vector_import/reader/document_parser.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/reader/xml_reader.h"
#include "vector_import/shapes/number_tokens.h"

namespace Meshform {

MeshformImporter::MeshformImporter(std::string svgData, std::string name, std::shared_ptr<ImportSettings> settings)
    : MeshformImporter(BorrowedText{}, std::move(name), std::move(settings)) {
    ownedText = std::move(svgData);
    this->svgData = ownedText;
}

MeshformImporter::MeshformImporter(BorrowedText svgData, std::string name, std::shared_ptr<ImportSettings> settings)
    : name(std::move(name)), importSettings(std::move(settings)), svgData(svgData.text) {
    if (!importSettings) importSettings = std::make_shared<ImportSettings>();
}

namespace {

// The reader takes UTF-8 only: a wider encoding would otherwise fail as "not well formed".
void RefuseWideText(std::string_view text) {
    const auto starts = [&](std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; };
    const char* encoding = nullptr;
    if (starts(std::string_view("\xFF\xFE\0\0", 4)) || starts(std::string_view("\0\0\xFE\xFF", 4))) {
        encoding = "UTF-32";
    } else if (starts("\xFF\xFE") || starts("\xFE\xFF") || starts(std::string_view("<\0", 2)) ||
               starts(std::string_view("\0<", 2))) {
        encoding = "UTF-16";
    }
    if (encoding) {
        throw ImportException("The document is " + std::string(encoding) +
                              " text: only UTF-8 is read. Save the picture as UTF-8.");
    }
}

}  // namespace

void MeshformImporter::Import() {
    if (svgData.empty()) {
        Log::Error("SVG data was null or empty");
        return;
    }
    RefuseWideText(svgData);
    const bool keep = readLayerDocuments;
    const LayerSink listed = [this, keep](std::shared_ptr<SVGDocument> layer) {
        layerIds.push_back(layer->GetRootID());
        if (keep) svgDocumentLayers.push_back(std::move(layer));
    };
    const bool withLayers = keep || listLayers || importSettings->splitMeshesByLayers;
    {
        XmlReader reader(svgData);
        try {
            ReadDocument(reader, document, withLayers ? &listed : nullptr, true);
        } catch (...) {
            reader.Close();
            throw;
        }
        reader.Close();
    }
    ShowUnsupportedFeatureIfNeeded();
}

namespace {

// Swallows every log line while it lives; Loud() lets them through for a while.
class QuietLog {
public:
    QuietLog() : loud(Log::SetSink([](Log::Severity, std::string_view) {})) {}
    ~QuietLog() { Log::SetSink(loud); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

    template <typename Work>
    void Loud(Work&& work) {
        const Log::Sink quiet = Log::SetSink(loud);
        try {
            work();
        } catch (...) {
            Log::SetSink(quiet);
            throw;
        }
        Log::SetSink(quiet);
    }

private:
    Log::Sink loud;
};

}  // namespace

// A layer not kept is read again: the same reading gives the same layer, and only one layer is
// held at a time. That reading has said all it had to say the first time, so it is silent (but for
// what `take` logs), and it stops where the import stopped.
void MeshformImporter::ForEachLayerDocument(const std::function<void(size_t, SVGDocument&)>& take) {
    if (readLayerDocuments) {
        for (size_t i = 0; i < svgDocumentLayers.size(); ++i) take(i, *svgDocumentLayers[i]);
        return;
    }
    if (svgData.empty()) return;
    QuietLog quiet;
    size_t index = 0;
    std::exception_ptr takeFailed;
    const LayerSink sink = [&](std::shared_ptr<SVGDocument> layer) {
        try {
            quiet.Loud([&] { take(index++, *layer); });
        } catch (...) {
            takeFailed = std::current_exception();
            throw;
        }
    };
    std::shared_ptr<SVGDocument> again;
    try {
        XmlReader reader(svgData);
        ReadDocument(reader, again, &sink, false);
        reader.Close();
    } catch (const ImportException&) {
        if (takeFailed) throw;
    }
}

namespace {

// An id the index refuses: say which element holds it, where, and what it clashes with.
[[noreturn]] void RefuseId(const DocumentParser& parser, std::string_view tag, std::string_view value,
                           const XmlReader& reader) {
    std::string why = "the " + std::string(tag) + " at line " + std::to_string(reader.LineNumber());
    if (value.empty()) {
        why += " has an empty id";
    } else {
        const SVGElement* holder =
            parser.currentDocument ? parser.currentDocument->GetElementById(std::string(value)) : nullptr;
        why += " has the same id as an earlier " + (holder ? std::string(holder->TagName()) : std::string("element"));
    }
    throw ImportException("Failed to parse Core attribute id with value " + Abbreviate(value) + ": " + why);
}

// The main document has already taken (or refused) the same attribute, so the only failure left
// here is a use in this group naming an element outside it: the layer cannot resolve it, and
// that use draws nothing in the layer instead of failing the whole import.
void AddLayerAttribute(DocumentParser& layer, std::string_view name, std::string_view value) {
    try {
        layer.AddAttribute(name, value);
    } catch (const ImportException&) {
    }
}

}  // namespace

// With layers, every top-level group is read twice: into the main document and into a layer document
// of its own. A layer never changes what the main document reads or where reading stops: its stack
// cannot run empty inside its group, and its attribute failures are dropped.
void MeshformImporter::ReadDocument(XmlReader& reader, std::shared_ptr<SVGDocument>& into, const LayerSink* layers,
                                    bool record) {
    DocumentParser mainParser;
    // Only the open layer's parser is kept: its document goes to `layers` when its group ends.
    std::unique_ptr<DocumentParser> layerParser;
    DocumentParser* layer = nullptr;
    int openGroups = 0;

    // Closed first, so that a sink that throws never gets the same layer twice.
    auto handOverLayer = [&]() {
        std::shared_ptr<SVGDocument> finished = std::move(layerParser->currentDocument);
        layer = nullptr;
        layerParser.reset();
        (*layers)(std::move(finished));
    };
    auto endTopLevelGroup = [&]() {
        if (layer) {
            layer->EndElement();
            layer->EndDocument();
            handOverLayer();
        }
        openGroups = 0;
        mainParser.EndElement();
    };

    try {
        while (reader.Read()) {
            const std::string_view tag = reader.Name();
            if (reader.nodeType() == XmlReader::NodeType::Element) {
                if (tag == "svg") {
                    into = mainParser.BeginDocument();
                    continue;
                }
                if (!into) {
                    throw ImportException("The root element is <" + Abbreviate(tag) + ">, not <svg> (line " +
                                          std::to_string(reader.LineNumber()) + "): this is not an SVG picture.");
                }
                const bool ok = mainParser.BeginElement(tag);
                if (layer) {
                    layer->BeginElement(tag);
                } else if (tag == "g" && layers) {
                    layerParser = std::make_unique<DocumentParser>();
                    layer = layerParser.get();
                    layer->BeginDocument();
                    layer->BeginElement("g");
                }
                if (tag == "g") ++openGroups;

                if (ok) {
                    // The layer's twin of this element takes the main element's state in one copy
                    // (what it would read is the same, but for references into its own document).
                    SVGElement* mainElement = mainParser.Top();
                    SVGElement* layerElement = layer ? layer->Top() : nullptr;
                    const bool copy = mainElement && layerElement && mainElement->TagName() == layerElement->TagName();
                    for (int i = 0; i < reader.AttributeCount(); ++i) {
                        reader.MoveToAttribute(i);
                        const std::string_view attributeName = reader.AttributeName(i);
                        const std::string_view attributeValue = reader.AttributeValue(i);
                        bool accepted = false;
                        try {
                            accepted = mainParser.AddAttribute(attributeName, attributeValue);
                        } catch (const ImportException&) {
                            if (attributeName == "id") RefuseId(mainParser, tag, attributeValue, reader);
                            throw;
                        }
                        if (!accepted && record) WarnAboutUnsupported(attributeName, " attribute", reader);
                        if (layer && !copy) AddLayerAttribute(*layer, attributeName, attributeValue);
                    }
                    if (copy) layerElement->CopyAttributesFrom(*mainElement);
                } else if (record) {
                    WarnAboutUnsupported(tag, " element", reader);
                }

                if (reader.IsEmptyElement()) {
                    if (tag == "g" && openGroups == 1) {
                        endTopLevelGroup();
                    } else {
                        if (tag == "g") --openGroups;
                        if (layer) layer->EndElement();
                        mainParser.EndElement();
                    }
                }
            } else if (reader.nodeType() == XmlReader::NodeType::EndElement) {
                if (tag == "svg") {
                    mainParser.EndDocument();
                    continue;
                }
                if (tag == "g" && openGroups == 1) {
                    endTopLevelGroup();
                    continue;
                }
                if (tag == "g") --openGroups;
                if (layer) layer->EndElement();
                mainParser.EndElement();
            }
        }
    } catch (...) {
        // What was read of the open group is a layer too, as far as it goes.
        if (layer) handOverLayer();
        throw;
    }
    if (layer) handOverLayer();
}

// Builds the description only when it is to be recorded: pictures from drawing programs are full of
// attributes the import does not read.
void MeshformImporter::WarnAboutUnsupported(std::string_view name, std::string_view kind, const XmlReader& reader) {
    if (!LogLevelAtLeast(LogLevel::ERRORS_AND_WARNINGS)) return;
    WarnAboutUnsupportedFeature(std::string(name) + std::string(kind), &reader);
}

void MeshformImporter::WarnAboutUnsupportedFeature(std::string_view featureDescription, const XmlReader* reader) {
    if (!reader || !LogLevelAtLeast(LogLevel::ERRORS_AND_WARNINGS)) return;
    std::string description(featureDescription);
    const size_t colon = description.find(':');
    if (colon != std::string::npos) {
        description = "namespaces are not supported. Using namespace " + description.substr(0, colon);
    }
    if (!unsupportedElements) {
        unsupportedElements.emplace();
        unsupportedIndex.clear();
    }
    const auto [entry, isNew] = unsupportedIndex.try_emplace(description, unsupportedElements->size());
    if (isNew) unsupportedElements->emplace_back(std::move(description), std::vector<int>{});
    (*unsupportedElements)[entry->second].second.push_back(reader->LineNumber());
}

void MeshformImporter::ShowUnsupportedFeatureIfNeeded() {
    if (!unsupportedElements) return;
    constexpr size_t SHOWN_LINES = 7;
    std::string text = "Unsupported SVG features detected while importing the SVG document at:\n" + name +
                       "\n\nRead the documentation and check your graphics production software's SVG exporter "
                       "settings. Unless fixed, the graphic may not appear in Shardlume as intended.\n\n"
                       "Unsupported features are:\n\n";
    const int maximum = GlobalSettings::Get().maxUnsupportedFeatureWarningCount;
    if (maximum == 0) {
        unsupportedElements.reset();
        unsupportedIndex.clear();
        return;
    }
    int count = 0;
    for (const auto& [description, lines] : *unsupportedElements) {
        if (++count > maximum) {
            text += "Showing only first " + std::to_string(maximum) + " warnings...\n";
            break;
        }
        text += description + " at lines:";
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i == SHOWN_LINES) {
                text += " and " + std::to_string(lines.size() - SHOWN_LINES) + " more lines.";
                break;
            }
            text += (i == 0 ? " " : ", ") + std::to_string(lines[i]);
        }
        text += "\n\n";
    }
    errors = text;
    unsupportedElements.reset();
    unsupportedIndex.clear();
}

}  // namespace Meshform
