/*
 * Checks what the importer makes of SVG text before any mesh is built: the element tree, the layer
 * documents, the index of ids and the messages of refused input. ImportSvg() returns an importer
 * holding what was read, and Shape() turns a tree into a short string that a test can compare
 * whole. ImportFailure() gives the message of an import that is expected to fail. Layer documents
 * are there only if the import was asked for them, with Layers::Read or readLayerDocuments. The
 * last test changes settings that outlive it and puts them back.
 */
#include <gtest/gtest.h>

#include <string>

#include "import_fixtures.h"
#include "vector_import/reader/import_error.h"
#include "vector_import/shapes/shape_elements.h"

using namespace Meshform;

namespace {

// The tags of a subtree, depth first, with its nesting written as brackets: "g(polygon,rect)".
std::string Shape(const SVGElement& element) {
    std::string text(element.TagName());
    // An id is added only where the element has one, and brackets only where it has children, so
    // an empty group with the id e reads g#e and a bare one g.
    if (element.id) text += "#" + *element.id;
    if (!element.children.empty()) {
        text += "(";
        for (size_t i = 0; i < element.children.size(); ++i) {
            if (i) text += ",";
            text += Shape(*element.children[i]);
        }
        text += ")";
    }
    return text;
}

// Dereferences the root, so the document must exist. The root counts as a group: an empty svg
// reads as plain g.
std::string ShapeOf(const SVGDocument& document) { return Shape(*document.rootElement); }

class ReaderTest : public ::testing::Test {
protected:
    ScopedImportLogLevel quiet{LogLevel::CRITICALS};
};

TEST_F(ReaderTest, TopLevelGroupsBecomeLayersAndEverythingEntersTheMainDocument) {
    auto importer = ImportSvg(
        "<svg xmlns='http://www.w3.org/2000/svg' width='10'>"
        "<g id='a'><polygon/></g>"
        "<polygon/>"
        "</svg>",
        "test", Layers::Read);
    ASSERT_TRUE(importer->document);
    EXPECT_EQ(ShapeOf(*importer->document), "g(g#a(polygon),polygon)");
    ASSERT_EQ(importer->svgDocumentLayers.size(), 1u);
    EXPECT_EQ(ShapeOf(*importer->svgDocumentLayers[0]), "g(g#a(polygon))");
    // The id comes from below the root: the root itself has none, as the shapes above show by
    // starting with a plain g. The main document, which starts with the same group, gives the same
    // answer.
    EXPECT_EQ(importer->svgDocumentLayers[0]->GetRootID(), "a");
    EXPECT_EQ(importer->document->GetRootID(), "a");
}

TEST_F(ReaderTest, LayersAreReadOnlyWhenAskedFor) {
    const char* svg = "<svg><g id='a'><polygon/></g><g id='b'/><rect/></svg>";
    auto skipped = ImportSvg(svg);
    EXPECT_TRUE(skipped->svgDocumentLayers.empty());
    EXPECT_EQ(ShapeOf(*skipped->document), "g(g#a(polygon),g#b,rect)");
    // Reading layers runs alongside the main document and must leave it just as it is without
    // them.
    EXPECT_EQ(ShapeOf(*skipped->document), ShapeOf(*ImportSvg(svg, "test", Layers::Read)->document));

    EXPECT_TRUE(skipped->layerIds.empty());

    // Building layers and listing them read them too, but keep only their ids: a layer is read
    // again when it is built.
    const std::vector<std::optional<std::string>> ids = {"a", "b"};
    auto settings = std::make_shared<ImportSettings>();
    settings->splitMeshesByLayers = true;
    MeshformImporter splitting(svg, "", settings);
    splitting.Import();
    EXPECT_EQ(splitting.layerIds, ids);
    EXPECT_TRUE(splitting.svgDocumentLayers.empty());
    MeshformImporter listing(svg, "");
    listing.listLayers = true;
    listing.Import();
    EXPECT_EQ(listing.layerIds, ids);
    EXPECT_TRUE(listing.svgDocumentLayers.empty());
    EXPECT_EQ(ImportSvg(svg, "test", Layers::Read)->layerIds, ids);
}

TEST_F(ReaderTest, LayerStructureCases) {
    struct Case {
        const char* svg;
        const char* main;
        std::vector<std::string> layers;
    };
    const Case cases[] = {
        // A nested group keeps one layer, which ends with the outer group's end tag.
        {"<svg><g id='o'><g id='i'><rect/></g><rect/></g><circle/></svg>",
         "g(g#o(g#i(rect),rect),circle)",
         {"g(g#o(g#i(rect),rect))"}},
        // A self-closing top-level group gives an empty layer; what follows is not in it.
        {"<svg><g id='e'/><rect/><g id='f'><circle/></g></svg>",
         "g(g#e,rect,g#f(circle))",
         {"g(g#e)", "g(g#f(circle))"}},
        // A self-closing nested group leaves the layer open.
        {"<svg><g id='o'><g/><rect/></g><line/></svg>", "g(g#o(g,rect),line)", {"g(g#o(g,rect))"}},
        // An svg with attributes only: an empty main document and no layer.
        {"<svg width='100' height='100' viewBox='0 0 100 100'/>", "g", {}},
        // Unknown elements drop their whole subtree; text, comments and CDATA are skipped.
        {"<svg><text><rect/></text><!-- c --><![CDATA[x]]>hello<rect/></svg>", "g(rect)", {}},
        // Prefixed tags have no class.
        {"<svg><svg:g><rect/></svg:g><rect/></svg>", "g(rect)", {}},
        // Tags are case-sensitive.
        {"<svg><G><rect/></G><Rect/><defs><rect id='r'/></defs><clipPath id='c'><circle/></clipPath></svg>",
         "g(defs(rect#r),clipPath#c(circle))",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        auto importer = ImportSvg(c.svg, "test", Layers::Read);
        ASSERT_TRUE(importer->document);
        EXPECT_EQ(ShapeOf(*importer->document), c.main);
        ASSERT_EQ(importer->svgDocumentLayers.size(), c.layers.size());
        for (size_t i = 0; i < c.layers.size(); ++i) {
            EXPECT_EQ(ShapeOf(*importer->svgDocumentLayers[i]), c.layers[i]);
        }
    }
}

TEST_F(ReaderTest, IdsAreIndexedPerDocument) {
    auto importer = ImportSvg("<svg><g id='a'><rect id='r'/></g><g id='b'><rect id='s'/></g><circle id='c'/></svg>",
                              "test", Layers::Read);
    const SVGDocument& main = *importer->document;
    ASSERT_NE(main.GetElementById("r"), nullptr);
    EXPECT_EQ(main.GetElementById("r")->TagName(), "rect");
    EXPECT_NE(main.GetElementById("c"), nullptr);
    EXPECT_EQ(main.GetElementById("missing"), nullptr);

    ASSERT_EQ(importer->svgDocumentLayers.size(), 2u);
    // A layer is a document of its own, with its own elements and its own index: it knows r from
    // group a, but neither s from the next group nor c, which stands outside any group. The owner
    // of its r is the layer, not the main document.
    const SVGDocument& first = *importer->svgDocumentLayers[0];
    EXPECT_NE(first.GetElementById("r"), nullptr);
    EXPECT_EQ(first.GetElementById("s"), nullptr);
    EXPECT_EQ(first.GetElementById("c"), nullptr);
    EXPECT_EQ(first.GetElementById("r")->ownerDocument, &first);
}

TEST_F(ReaderTest, UseFindsOnlyEarlierElements) {
    // References are resolved while the text is read, so the target must already be in the index.
    // The leading # is optional: #r and r lead to the same rectangle.
    auto importer = ImportSvg("<svg><defs><rect id='r'/></defs><use xlink:href='#r'/><use xlink:href='r'/></svg>");
    const auto& children = importer->document->rootElement->children;
    ASSERT_EQ(children.size(), 3u);
    const SVGElement* target = importer->document->GetElementById("r");
    EXPECT_EQ(dynamic_cast<UseElement&>(*children[1]).surrogateForElement, target);
    EXPECT_EQ(dynamic_cast<UseElement&>(*children[2]).surrogateForElement, target);

    EXPECT_EQ(ImportFailure("<svg><use xlink:href='#later'/><rect id='later'/></svg>"),
              "Failed to process Use attribute xlink:href with value #later");
}

TEST_F(ReaderTest, AUseReachingOutsideItsLayerDrawsNothingThere) {
    // The same use is read twice. In the main document r stands before the group and is found. The
    // layer holds only group l, so r is missing from it, and there the use is left without a
    // target, where an unknown target in the main document would fail the import.
    auto importer = ImportSvg("<svg><rect id='r'/><g id='l'><use xlink:href='#r'/></g></svg>", "test", Layers::Read);
    const auto& mainUse = dynamic_cast<UseElement&>(*importer->document->rootElement->children[1]->children[0]);
    EXPECT_NE(mainUse.surrogateForElement, nullptr);
    ASSERT_EQ(importer->svgDocumentLayers.size(), 1u);
    const auto& layerUse =
        dynamic_cast<UseElement&>(*importer->svgDocumentLayers[0]->rootElement->children[0]->children[0]);
    EXPECT_EQ(layerUse.surrogateForElement, nullptr);
}

TEST_F(ReaderTest, FailureMessages) {
    struct Case {
        const char* svg;
        const char* message;
    };
    // Numbers are taken whole or not at all: 1px, an empty value and --1 are refused, not read as
    // far as they make sense. An empty value leaves its message ending in a space. Colour names
    // depend on case, so Red is unknown, and rotate with two numbers is refused.
    const Case cases[] = {
        {"<svg><rect id='a'/>\n<circle id='a'/></svg>",
         "Failed to parse Core attribute id with value a: the circle at line 2 has the same id as an earlier rect"},
        {"<svg><rect id=''/></svg>",
         "Failed to parse Core attribute id with value : the rect at line 1 has an empty id"},
        {"<html><svg/></html>", "The root element is <html>, not <svg> (line 1): this is not an SVG picture."},
        {"<?xml version='1.0'?>\n<svg:svg xmlns:svg='http://www.w3.org/2000/svg'/>",
         "The root element is <svg:svg>, not <svg> (line 2): this is not an SVG picture."},
        // The inner svg's document is emptied by the end tags of the group that enclosed it.
        {"<svg><g><svg><rect/></svg></g><rect/></svg>", "Build stack is empty. Document may be malformed."},
        {"<svg><rect width='abc'/></svg>", "Failed to parse Rect attribute width with value abc"},
        {"<svg><circle r='1px'/></svg>", "Failed to parse Circle attribute r with value 1px"},
        {"<svg><ellipse rx=''/></svg>", "Failed to parse Ellipse attribute rx with value "},
        {"<svg><line x2='--1'/></svg>", "Failed to parse Line attribute x2 with value --1"},
        {"<svg><g fill='Red'/></svg>", "Failed to parse Presentation Attribute fill with value Red"},
        {"<svg><g transform='rotate(10 20)'/></svg>",
         "Failed to parse Transformation Attribute transform with value rotate(10 20)"},
        {"<svg><use x='five'/></svg>", "Failed to parse Transformation Attribute x with value five"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        EXPECT_EQ(ImportFailure(c.svg), c.message);
    }
}

// Text in a wider encoding is refused as such, not as markup that does not parse.
TEST_F(ReaderTest, OnlyUtf8TextIsRead) {
    // Widens ASCII text only: a zero byte goes before each character for big-endian and after it
    // for little-endian, so < (0x3C) becomes 00 3C or 3C 00.
    const auto utf16 = [](std::string_view text, bool bigEndian) {
        std::string wide;
        for (char c : text) wide += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return wide;
    };
    const std::string svg = "<svg><rect width='1' height='1'/></svg>";
    const std::string utf16Message = "The document is UTF-16 text: only UTF-8 is read. Save the picture as UTF-8.";
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    // The mark of UTF-32 little-endian, FF FE 00 00, begins with that of UTF-16 little-endian, FF
    // FE, so the two can be told apart only by looking at all four bytes. Its length is given as 4
    // here because the literal would otherwise end at the first zero byte.
    const Case cases[] = {
        {"UTF-16 little-endian with its mark", "\xFF\xFE" + utf16(svg, false), utf16Message},
        {"UTF-16 big-endian with its mark", "\xFE\xFF" + utf16(svg, true), utf16Message},
        {"UTF-16 without a mark", utf16(svg, false), utf16Message},
        {"UTF-32 with its mark", std::string("\xFF\xFE\0\0", 4) + "<\0\0\0",
         "The document is UTF-32 text: only UTF-8 is read. Save the picture as UTF-8."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImportFailure(c.text), c.message);
    }
    // UTF-8, with or without its mark, reads.
    EXPECT_EQ(ImportSvg("\xEF\xBB\xBF" + svg)->document->rootElement->children.size(), 1u);
}

// A message quotes at most the start of a value: an attribute can be hundreds of kilobytes long.
TEST_F(ReaderTest, MessagesQuoteOnlyTheStartOfALongValue) {
    const std::string value(100000, '7');
    const std::string quoted = std::string(80, '7') + "... (100000 characters)";
    struct Case {
        std::string svg;
        std::string message;
    };
    // The 80 characters include whatever precedes the sevens. With # in front, 79 sevens fit and
    // the length is 100001; with foo( in front, 76 fit, and the closing bracket brings the length
    // to 4 + 100000 + 1 = 100005.
    const Case cases[] = {
        {"<svg><rect id='" + value + "'/><rect id='" + value + "'/></svg>",
         "Failed to parse Core attribute id with value " + quoted +
             ": the rect at line 1 has the same id as an earlier rect"},
        {"<svg><use xlink:href='#" + value + "'/></svg>",
         "Failed to process Use attribute xlink:href with value #" + std::string(79, '7') + "... (100001 characters)"},
        {"<svg><rect width='" + value + "x'/></svg>",
         "Failed to parse Rect attribute width with value " + quoted.substr(0, 80) + "... (100001 characters)"},
        {"<svg><g opacity='" + value + "%'/></svg>", "Failed to parse Presentation Attribute opacity with value " +
                                                         quoted.substr(0, 80) + "... (100001 characters)"},
        {"<svg><g style='" + value + "'/></svg>", "Failed to parse Presentation Attribute style with value " + quoted +
                                                      " (the declaration \"" + quoted + "\" has no ':')"},
        {"<svg><g transform='foo(" + value + ")'/></svg>",
         "Failed to parse Transformation Attribute transform with value foo(" + std::string(76, '7') +
             "... (100005 characters)"},
        {"<svg><use x='" + value + "z'/></svg>",
         "Failed to parse Transformation Attribute x with value " + quoted.substr(0, 80) + "... (100001 characters)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 60));
        const std::string message = ImportFailure(c.svg);
        EXPECT_EQ(message, c.message);
        // The style message is the longest, as it quotes the value twice: 2 * 103 characters of
        // quotes and 88 of wording make 294.
        EXPECT_LT(message.size(), 300u);
    }
}

TEST_F(ReaderTest, MalformedXmlFailsWithTheParserReasonAndLine) {
    const std::string message = ImportFailure("<svg>\n<g>\n<rect/>\n</svg>");
    EXPECT_EQ(message.rfind("XML is not well formed: ", 0), 0u) << message;
    EXPECT_NE(message.find("line 4"), std::string::npos) << message;

    for (const char* bad : {"   ", "hello", "<svg><rect></svg>", "<svg attr=noquotes/>", "<svg><</svg>"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ImportFailure(bad).rfind("XML is not well formed: ", 0), 0u);
    }
}

TEST_F(ReaderTest, ElementsBeforeAMalformedPartAreStillRead) {
    // A duplicate id ahead of the broken markup is the error met first, as with a streaming reader.
    EXPECT_EQ(ImportFailure("<svg><rect id='a'/><rect id='a'/><bad</svg>"),
              "Failed to parse Core attribute id with value a: the rect at line 1 has the same id as an earlier rect");
}

TEST_F(ReaderTest, TheImporterKeepsWhatWasBuiltBeforeAnError) {
    MeshformImporter importer("<svg><g id='a'><rect/></g><rect id='a'/></svg>", "");
    importer.readLayerDocuments = true;
    EXPECT_THROW(importer.Import(), ImportException);
    ASSERT_TRUE(importer.document);
    // The second child is the rect that caused the error: it joins the tree before its id is
    // refused. The layer of group a was already finished and stays as well. Code that goes on
    // after the exception sees this partial state.
    EXPECT_EQ(importer.document->rootElement->children.size(), 2u);
    EXPECT_EQ(importer.svgDocumentLayers.size(), 1u);
}

TEST_F(ReaderTest, EntitiesAreNeverResolved) {
    // An external entity is not fetched and an entity bomb is not expanded: the references stay
    // as written.
    auto external = ImportSvg(
        "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY xxe SYSTEM 'file:///etc/passwd'>]>"
        "<svg><rect id='&xxe;'/></svg>");
    EXPECT_NE(external->document->GetElementById("&xxe;"), nullptr);

    // Each later entity is ten references to the one before, so a9 would stand for 10^9 copies of
    // a0, three billion characters. The reference inside the comment must not expand either.
    std::string bomb = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a0 'lol'>";
    for (int i = 1; i <= 9; ++i) {
        bomb += "<!ENTITY a" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j) bomb += "&a" + std::to_string(i - 1) + ";";
        bomb += "'>";
    }
    bomb += "]><svg><rect id='&a9;'/><!-- &a9; --></svg>";
    auto bombed = ImportSvg(bomb);
    EXPECT_NE(bombed->document->GetElementById("&a9;"), nullptr);

    // Predefined entities and character references are decoded.
    auto predefined = ImportSvg("<svg><rect id='a&amp;b&#65;'/></svg>");
    EXPECT_NE(predefined->document->GetElementById("a&bA"), nullptr);
}

TEST_F(ReaderTest, DeepNestingFailsCleanlyAndModerateNestingImports) {
    auto nested = [](int depth) {
        std::string svg = "<svg>";
        for (int i = 0; i < depth; ++i) svg += "<g>";
        svg += "<rect/>";
        for (int i = 0; i < depth; ++i) svg += "</g>";
        return svg + "</svg>";
    };
    // With the svg and the rect this makes 902 nested elements, under the limit of 1000. The layer
    // is read as well, so both documents hold the full depth of groups.
    auto fine = ImportSvg(nested(900), "test", Layers::Read);
    EXPECT_EQ(fine->svgDocumentLayers.size(), 1u);

    const std::string message = ImportFailure(nested(100000));
    EXPECT_NE(message.find("nested more than 1000 levels deep"), std::string::npos) << message;
}

TEST_F(ReaderTest, EmptyDataLogsAndLeavesNoDocument) {
    LogCapture log;
    // Empty text does not throw as malformed text does: it is logged, and the caller finds a null
    // document. Text made of blanks goes to the XML parser instead and is refused as not well
    // formed.
    auto importer = ImportSvg("");
    EXPECT_FALSE(importer->document);
    EXPECT_TRUE(log.Contains(Log::Severity::Error, "SVG data was null or empty"));
}

TEST_F(ReaderTest, AttributesOfDroppedElementsAreIgnored) {
    // On a group fill='Red' would fail the import, and so would width='abc' on a rect that is
    // kept. Since text has no class, its attributes and everything inside it are skipped unread,
    // and x never enters the index.
    auto importer = ImportSvg("<svg><text fill='Red'><rect width='abc' id='x'/></text></svg>");
    EXPECT_EQ(ShapeOf(*importer->document), "g");
    EXPECT_EQ(importer->document->GetElementById("x"), nullptr);
}

TEST_F(ReaderTest, AttributeDispatchOrder) {
    auto importer = ImportSvg(
        "<svg><rect x='1' y='2' width='3' height='4'/><use x='5' y='6'/><g x='7' fill='#fff' opacity='0.5'/></svg>");
    const auto& children = importer->document->rootElement->children;
    auto& rect = dynamic_cast<RectElement&>(*children[0]);
    EXPECT_EQ(rect.x, 1);
    EXPECT_EQ(rect.height, 4);
    // For a rect x and y are its own geometry and make no transform, while use and g turn them
    // into translations.
    EXPECT_TRUE(rect.ReadLocalTransformation().transforms.empty());

    auto& use = dynamic_cast<UseElement&>(*children[1]);
    // x and y are two separate translations, 5,0 and 0,6. Combined they sit in the third column of
    // the matrix, which is indexed by row and then column.
    ASSERT_EQ(use.ReadLocalTransformation().transforms.size(), 2u);
    EXPECT_EQ(use.ReadLocalTransformation().combinedTransform()(0, 2), 5);
    EXPECT_EQ(use.ReadLocalTransformation().combinedTransform()(1, 2), 6);

    auto& group = dynamic_cast<GroupElement&>(*children[2]);
    EXPECT_EQ(group.ReadLocalTransformation().combinedTransform()(0, 2), 7);
    EXPECT_EQ(group.ReadLocalAttributes().opacity, 0.5f);
    // Opacity stays apart from the fill: the colour keeps alpha 1 although the group has opacity
    // 0.5.
    EXPECT_EQ(group.ReadLocalAttributes().fillColor, (Color{1, 1, 1, 1}));
}

TEST_F(ReaderTest, ASecondSvgStartsAFreshMainDocument) {
    // The inner svg replaces the document begun by the outer one, so the rect is gone together
    // with its id. No group stands around the inner svg here; inside a g, the FailureMessages test
    // expects a build stack error.
    auto importer = ImportSvg("<svg><rect id='old'/><svg><circle/></svg></svg>");
    EXPECT_EQ(ShapeOf(*importer->document), "g(circle)");
    EXPECT_EQ(importer->document->GetElementById("old"), nullptr);
}

TEST(GlobalSettingsTest, FirstUseWithoutSettingsWarnsOnceAndUsesDefaults) {
    // The settings are held in a static that other tests use too. They are taken away to force the
    // first-use path and put back at the end. The checks between are EXPECT, which go on after a
    // failure, so the restoring line is still reached.
    auto saved = GlobalSettings::current;
    GlobalSettings::current.reset();
    LogCapture log;
    // The first Get() warns and installs the defaults in current, so the second finds them there:
    // that is why just one warning is counted.
    EXPECT_EQ(GlobalSettings::Get().levelOfLog, LogLevel::CRITICALS);
    EXPECT_EQ(GlobalSettings::Get().maxUnsupportedFeatureWarningCount, 5);
    int warnings = 0;
    for (const auto& [severity, message] : log.lines) {
        if (message == "GlobalSettings instance has not been set. Default settings will be used.") ++warnings;
    }
    EXPECT_EQ(warnings, 1);

    // A stored level of 7 is not passed on as it is: logLevelInteger() brings it down to 2.
    GlobalSettings::current->levelOfLog = static_cast<LogLevel>(7);
    EXPECT_EQ(GlobalSettings::current->logLevelInteger(), 2);
    GlobalSettings::current = saved;
}

}  // namespace
