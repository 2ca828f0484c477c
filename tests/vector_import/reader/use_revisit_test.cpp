#include <gtest/gtest.h>

#include <random>
#include <string>

#include "hostile_pictures.h"
#include "import_fixtures.h"
#include "vector_import/mesh/import_digest.h"
#include "vector_import/mesh/runtime_import.h"
#include "vector_import/shapes/graphical_element.h"

using namespace Meshform;

namespace {

ImportDigest DigestWith(const std::string& svg, bool reuse) {
    const bool saved = GraphicalElement::reuseRevisits;
    GraphicalElement::reuseRevisits = reuse;
    const ImportDigest digest = DigestImport(svg);
    GraphicalElement::reuseRevisits = saved;
    return digest;
}

// Pictures that draw the same shapes again and again through `use`: in the same state (where the
// last output is repeated) and in changed ones (another transform, colour, stroke or stencil),
// clipped by clip paths that are themselves made of `use`, and nested under other clips.
std::string RandomRepeatedPicture(std::mt19937& random) {
    const auto pick = [&](std::initializer_list<const char*> options) {
        return std::string(options.begin()[random() % options.size()]);
    };
    std::string svg = "<svg><defs>";
    svg += "<circle id='s0' cx='5' cy='5' r='" + pick({"4", "5", "0.5", "40"}) + "'/>";
    svg += "<rect id='s1' x='2' y='1' width='6' height='" + pick({"3", "8", "0.01"}) + "'" +
           pick({"", " stroke='#00ff00' stroke-width='0.5'", " fill='none' stroke='red'"}) + "/>";
    svg += "<path id='s2' d='M0 0 L10 0 L5 " + pick({"9", "-4", "0.001"}) + " Z M3 1 L7 1 L5 3 Z' fill-rule='" +
           pick({"evenodd", "nonzero"}) + "'/>";
    svg += "<clipPath id='c0'><rect x='1' y='1' width='6' height='6'/></clipPath>";
    svg += "<clipPath id='c1'" + pick({"", " transform='rotate(10)'"}) + "><use xlink:href='#s" +
           std::to_string(random() % 3) + "'/><use xlink:href='#s" + std::to_string(random() % 3) + "'" +
           pick({"", " transform='translate(1)'"}) + "/></clipPath>";
    svg += "<g id='g0'" + pick({"", " clip-path='url(#c0)'", " clip-path='url(#c1)'"}) + ">";
    for (int i = 0; i < 3; ++i) {
        svg += "<use xlink:href='#s" + std::to_string(random() % 3) + "'" +
               pick({"", " clip-path='url(#c0)'", " clip-path='url(#c1)'"}) + "/>";
    }
    svg += "</g></defs>";
    for (int i = 0; i < 12; ++i) {
        svg += "<use xlink:href='#" + pick({"g0", "g0", "s0", "s1", "s2"}) + "'" +
               pick({"", "", " transform='translate(3 4)'", " transform='scale(2)'", " x='0.5'"}) +
               pick({"", "", " fill='#123456'", " opacity='0.5'", " stroke='blue'", " fill-rule='evenodd'"}) +
               pick({"", "", " clip-path='url(#c0)'", " clip-path='url(#c1)'"}) + "/>";
    }
    return svg + "</svg>";
}

// Repeating the last output gives exactly what computing it again gives: every piece bit for bit,
// the bounds, the messages and the log.
TEST(UseRevisitTest, RepeatedOutputEqualsRecomputedOutput) {
    std::mt19937 random(21);
    size_t pieces = 0;
    for (int picture = 0; picture < 150; ++picture) {
        const std::string svg = RandomRepeatedPicture(random);
        const ImportDigest reused = DigestWith(svg, true);
        const ImportDigest recomputed = DigestWith(svg, false);
        ASSERT_EQ(reused.Line(), recomputed.Line()) << svg;
        pieces += reused.pieces;
    }
    EXPECT_GT(pieces, 10000u) << "the pictures should draw something";
}

// Doubling chains of `use`, 32,768 visits of one shape: each gets its answer in well under a second
// (measured in bench/hostile_reader_bench).
TEST(UseRevisitTest, DoublingChainsAreAnsweredWithoutRedoingTheirWork) {
    const std::string triangle = "<polygon points='0,0 1,0 0,1'/>";
    const struct {
        const char* caption;
        std::string svg;
        bool built;
        size_t pieces;
        const char* message;
    } cases[] = {
        {"a circle clipped away, 32,768 times, and one triangle",
         "<svg><defs><clipPath id='c'><circle cx='1000' cy='1000' r='1000'/></clipPath>" +
             DoublingUse("<circle id='a0' cx='5000' cy='5000' r='5' clip-path='url(#c)'/>", 15) +
             "</defs><use xlink:href='#a15'/>" + triangle + "</svg>",
         true, 1, ""},
        {"a circle clipped to a square, 32,768 times: past the vertex limit",
         "<svg><defs><clipPath id='c'><rect width='5' height='5'/></clipPath>" +
             DoublingUse("<circle id='a0' cx='5' cy='5' r='5' clip-path='url(#c)'/>", 15) +
             "</defs><use xlink:href='#a15'/></svg>",
         false, 0, "more than 65534 vertices"},
        {"a clipped circle moved a little at every level: 32,768 different visits, over the clipping limit",
         "<svg><defs><clipPath id='c'><circle cx='1000' cy='1000' r='1000'/></clipPath>" +
             DoublingUse("<circle id='a0' cx='5000' cy='5000' r='5' clip-path='url(#c)'/>", 15,
                         " transform='translate(0.001)'") +
             "</defs><use xlink:href='#a15'/>" + triangle + "</svg>",
         false, 0,
         "The document needs more than 1000000 outline points clipped (counting each element drawn again by a use)"},
        {"a stencil of 32,768 equal circles: they cancel in pairs",
         "<svg><defs>" + DoublingUse("<circle id='a0' cx='5' cy='5' r='5'/>", 15) +
             "<clipPath id='c'><use xlink:href='#a15'/></clipPath></defs>"
             "<rect width='10' height='10' clip-path='url(#c)'/>" +
             triangle + "</svg>",
         true, 1, ""},
        {"a stencil of 32,769 equal circles: one is left",
         "<svg><defs>" + DoublingUse("<circle id='a0' cx='5' cy='5' r='5'/>", 15) +
             "<clipPath id='c'><use xlink:href='#a15'/><use xlink:href='#a0'/></clipPath></defs>"
             "<rect width='10' height='10' clip-path='url(#c)'/></svg>",
         true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        LogCapture log;
        std::shared_ptr<Mesh> mesh;
        std::optional<std::vector<MeshObject>> pieces;
        RuntimeImport::CreateMesh(c.svg, mesh, pieces);
        ASSERT_EQ(pieces.has_value(), c.built);
        if (!c.built) {
            EXPECT_TRUE(log.Contains(Log::Severity::Error, c.message));
        } else if (c.pieces > 0) {
            EXPECT_EQ(pieces->size(), c.pieces);
        } else {
            EXPECT_GT(pieces->size(), 2u) << "the circle's pieces";
        }
    }
}

// Many equal copies in one clip path cancel in pairs: nine clip like one, exactly.
TEST(UseRevisitTest, AnOddCountOfEqualCopiesClipsLikeOne) {
    const std::string once =
        "<svg><defs><circle id='a0' cx='5' cy='5' r='5'/><clipPath id='c'><use "
        "xlink:href='#a0'/></clipPath></defs><rect width='10' height='10' "
        "clip-path='url(#c)'/></svg>";
    const std::string nine = "<svg><defs>" + DoublingUse("<circle id='a0' cx='5' cy='5' r='5'/>", 3) +
                             "<clipPath id='c'><use xlink:href='#a3'/><use xlink:href='#a0'/></clipPath></defs>"
                             "<rect width='10' height='10' clip-path='url(#c)'/></svg>";
    std::shared_ptr<Mesh> onceMesh, nineMesh;
    std::optional<std::vector<MeshObject>> oncePieces, ninePieces;
    RuntimeImport::CreateMesh(once, onceMesh, oncePieces);
    RuntimeImport::CreateMesh(nine, nineMesh, ninePieces);
    ASSERT_TRUE(oncePieces && ninePieces);
    ASSERT_EQ(oncePieces->size(), ninePieces->size());
    for (size_t i = 0; i < oncePieces->size(); ++i) {
        for (int v = 0; v < 3; ++v) {
            EXPECT_EQ((*oncePieces)[i].TriangleMesh->vertices[v], (*ninePieces)[i].TriangleMesh->vertices[v]);
        }
    }
}

// A few equal copies are left to the clipper: the pieces come out as they always did (the digest
// is the one this picture had before copies were ever cancelled).
TEST(UseRevisitTest, FewEqualCopiesInAClipPathKeepTheirPieces) {
    const std::string svg =
        "<svg><defs><circle id=\"s0\" cx=\"5\" cy=\"5\" r=\"4\"/><clipPath id=\"c\"><use xlink:href=\"#s0\"/>"
        "<rect x=\"1\" y=\"2\" width=\"7\" height=\"5\"/><use xlink:href=\"#s0\"/></clipPath></defs>"
        "<path d=\"M0 0 L10 0 L10 10 L0 10 Z M2 2 L3 8 L8 3 Z\" fill-rule=\"evenodd\" clip-path=\"url(#c)\"/></svg>\n";
    EXPECT_EQ(DigestImport(svg).Line(), "f70436dfb88f2cc0 built 4");
}

// 2 MB of empty groups: the game's import refuses it at the walk's limit, saying which; read with a
// layer document per group, or listing the layers, it gives them all. (Its peak memory is measured in bench/.)
TEST(UseRevisitTest, HalfAMillionEmptyGroupsGetTheirAnswer) {
    std::string svg = "<svg>";
    for (int i = 0; i < 500000; ++i) svg += "<g/>";
    svg += "</svg>";
    {
        LogCapture log;
        std::shared_ptr<Mesh> mesh;
        std::optional<std::vector<MeshObject>> pieces;
        RuntimeImport::CreateMesh(svg, mesh, pieces);
        EXPECT_FALSE(pieces);
        EXPECT_TRUE(log.Contains(Log::Severity::Error,
                                 "expands to more than 250000 elements (counting each element drawn again by a use)"));
    }
    ScopedImportLogLevel quiet(LogLevel::CRITICALS);
    const auto importer = ImportSvg(svg, "groups", Layers::Read);
    EXPECT_EQ(importer->svgDocumentLayers.size(), 500000u);
    EXPECT_EQ(importer->document->rootElement->children.size(), 500000u);
    // Listed, the same layers without their documents.
    MeshformImporter listing(svg, "groups");
    listing.listLayers = true;
    listing.Import();
    EXPECT_EQ(listing.layerIds.size(), 500000u);
    EXPECT_TRUE(listing.svgDocumentLayers.empty());
}

}  // namespace
