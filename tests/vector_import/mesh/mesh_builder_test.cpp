/*
 * Runs small SVG texts through an importer and checks the triangles, bounds, layers and log lines
 * that come out. The usual path is the Build() helper, which calls Import() and then the
 * importer's own Build() and hands back the results together with the importer, because layers and
 * their names are read from it afterwards. Where two imports must agree, their outcome is written
 * out as text and compared. Expected log lines are collected by a LogCapture, which a test creates
 * before the import it watches.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "import_fixtures.h"
#include "vector_import/mesh/import_digest.h"
#include "vector_import/mesh/runtime_import.h"
#include "vector_import/reader/import_error.h"

using namespace Meshform;

namespace {

struct Built {
    bool ok = false;
    std::shared_ptr<Mesh> mesh;
    std::optional<std::vector<MeshObject>> pieces;
    std::unique_ptr<MeshformImporter> importer;
};

// Import() comes first, since Build() works on the document it leaves behind. A document that
// cannot be read makes Import() throw, and nothing catches that here, so the tests calling this
// pass well-formed pictures or the empty text, which is logged and not thrown. The name
// picture.svg is what the expected log messages quote.
Built Build(const std::string& svg, std::shared_ptr<ImportSettings> settings = nullptr) {
    Built built;
    built.importer = std::make_unique<MeshformImporter>(svg, "picture.svg", settings);
    built.importer->Import();
    built.ok = built.importer->Build(built.mesh, built.pieces);
    return built;
}

// One small triangle per cell of a grid: `count` pieces.
std::string TriangleGrid(int count) {
    std::string svg = "<svg><g>";
    for (int i = 0; i < count; ++i) {
        // Cells are 4 units wide, 200 to a row, and each triangle has legs of 3, so neighbours
        // never touch. With i = 201 the triangle lies in column 1 of row 1 and gets the corners
        // 4,4 7,4 4,7.
        const int x = (i % 200) * 4, y = (i / 200) * 4;
        svg += "<polygon points='" + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(x + 3) + "," +
               std::to_string(y) + " " + std::to_string(x) + "," + std::to_string(y + 3) + "' fill='#102030'/>";
    }
    return svg + "</g></svg>";
}

// The tolerance is absolute. It takes up rounding in values below 1, but near 50 neighbouring
// floats are about 4e-6 apart, so there the result must match exactly.
void ExpectVec(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
    EXPECT_NEAR(actual.z, expected.z, 1e-6);
}

class MeshBuilderTest : public ::testing::Test {
protected:
    ScopedImportLogLevel quiet{LogLevel::CRITICALS};
};

// Worked example for the default settings. The drawing is 100 by 50 and the scale is 0.0075,
// giving a mesh of 0.75 by 0.375 centred on the origin. SVG's y runs down and the mesh's runs up,
// so the corner 0,0 lands at x = -0.375, y = +0.1875, and 0,50 at y = -0.1875. The texture
// coordinates are turned over in the same way: the top left corner gets 0,1.
TEST_F(MeshBuilderTest, TheOneTriangleExample) {
    const Built b = Build("<svg><polygon points='0,0 100,0 0,50' fill='#99807f'/></svg>");
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.pieces->size(), 1u);
    const MeshObject& piece = b.pieces->front();
    const Mesh& m = *piece.TriangleMesh;
    ASSERT_EQ(m.vertices.size(), 3u);
    ExpectVec(m.vertices[0], {-0.375f, 0.1875f, 0});
    ExpectVec(m.vertices[1], {0.375f, 0.1875f, 0});
    ExpectVec(m.vertices[2], {-0.375f, -0.1875f, 0});
    EXPECT_EQ(m.uv, (std::vector<glm::vec2>{{0, 1}, {1, 1}, {0, 0}}));
    EXPECT_EQ(m.triangles, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.colors[0], (Color32{153, 128, 127, 255}));
    ExpectVec(piece.Position, {0, 0, 0});
    ExpectVec(piece.Bound.center, {0, 0, 0});
    ExpectVec(piece.Bound.size(), {0.75f, 0.375f, 0});

    ASSERT_TRUE(b.mesh);
    // The mesh handed out beside the pieces has bounds but no vertices: those are in the pieces'
    // own meshes.
    EXPECT_TRUE(b.mesh->vertices.empty());
    ExpectVec(b.mesh->bounds.center, {0, 0, 0});
    ExpectVec(b.mesh->bounds.size(), {0.75f, 0.375f, 0});
}

TEST_F(MeshBuilderTest, PivotAndScaleSettings) {
    auto settings = std::make_shared<ImportSettings>();
    settings->pivot = {0, 0};  // the drawing's top-left corner
    settings->scale = 1;
    // The pivot is measured from the box around the shapes, not from the document's origin: the
    // box starts at 10,10, so that corner becomes 0,0. The third corner is 50 below it, giving y =
    // -50, and the 100 by 50 box has its centre at 50,-25.
    const Built b = Build("<svg><polygon points='10,10 110,10 10,60'/></svg>", settings);
    ASSERT_TRUE(b.ok);
    ExpectVec(b.pieces->front().TriangleMesh->vertices[0], {0, 0, 0});
    ExpectVec(b.pieces->front().TriangleMesh->vertices[2], {0, -50, 0});
    ExpectVec(b.mesh->bounds.center, {50, -25, 0});
}

TEST_F(MeshBuilderTest, PiecesFollowDocumentOrderWithTheirColours) {
    const Built b = Build(
        "<svg><polygon points='0,0 1,0 0,1' fill='#ff0000'/><g opacity='1.2'><polygon points='2,0 3,0 2,1' "
        "fill='#00ff00'/></g>"
        "<polygon points='4,0 5,0 4,1' fill='#0000ff' fill-opacity='0.5'/><polygon points='6,0 7,0 6,1' "
        "opacity='-0.1'/></svg>");
    ASSERT_TRUE(b.ok);
    // A piece whose alpha ends at zero is still a piece: the last polygon is invisible but
    // counted.
    ASSERT_EQ(b.pieces->size(), 4u);
    EXPECT_EQ(b.pieces->at(0).TriangleMesh->colors[0], (Color32{255, 0, 0, 255}));
    EXPECT_EQ(b.pieces->at(1).TriangleMesh->colors[0], (Color32{0, 255, 0, 255}));  // alpha 1.2 clamps
    // Half of 255 is 127.5, and the fraction is dropped, not rounded up.
    EXPECT_EQ(b.pieces->at(2).TriangleMesh->colors[0], (Color32{0, 0, 255, 127}));
    EXPECT_EQ(b.pieces->at(3).TriangleMesh->colors[0], (Color32{0, 0, 0, 0}));  // alpha -0.1 clamps
    EXPECT_LT(b.pieces->at(0).Bound.center.x, b.pieces->at(3).Bound.center.x);
}

TEST_F(MeshBuilderTest, VertexLimit) {
    // With three corners per triangle, 21844 triangles make 65532 vertices and fit under the limit
    // of 65534, while one more makes 65535.
    const Built fits = Build(TriangleGrid(21844));
    ASSERT_TRUE(fits.ok);
    EXPECT_EQ(fits.pieces->size(), 21844u);

    LogCapture log;
    const Built over = Build(TriangleGrid(21845));
    EXPECT_FALSE(over.ok);
    EXPECT_FALSE(over.mesh);
    EXPECT_FALSE(over.pieces);
    EXPECT_TRUE(log.Contains(Log::Severity::Error,
                             "Triangulation produced a mesh with more than 65534 vertices. This is a limit imposed by "
                             "Shardlume. Cannot continue. picture.svg"));
    EXPECT_TRUE(log.Contains(Log::Severity::Error, "Failed to build a mesh from the document at picture.svg"));
}

TEST_F(MeshBuilderTest, TooFewVerticesAndNoDocument) {
    // These documents import without error, but nothing in them is drawn: the line has no stroke.
    // The refusal comes from Build(), which has no triangle to offer.
    for (const char* svg : {"<svg/>", "<svg><line x2='10'/></svg>", "<svg width='10'><g/></svg>"}) {
        SCOPED_TRACE(svg);
        LogCapture log;
        const Built b = Build(svg);
        EXPECT_FALSE(b.ok);
        EXPECT_FALSE(b.mesh);
        EXPECT_FALSE(b.pieces);
        EXPECT_TRUE(log.Contains(
            Log::Severity::Error,
            "Less than 3 vertices were produced when triangulating the document. A mesh cannot be created."));
    }
    // Empty text differs from an empty picture: there is no document at all, and Build() says so
    // instead of counting vertices.
    LogCapture log;
    const Built none = Build("");
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(log.Contains(Log::Severity::Error, "Document has not been imported"));
}

TEST_F(MeshBuilderTest, LayersWhenAsked) {
    auto settings = std::make_shared<ImportSettings>();
    settings->splitMeshesByLayers = true;
    LogCapture log;
    const Built b = Build(
        "<svg><g id='sky'><rect width='10' height='5'/></g><g id='empty'/><g id='land'><rect y='5' width='10' "
        "height='5'/></g></svg>",
        settings);
    // One layer that can't be built does not fail the whole build. Its slot stays null, so
    // meshLayers, names and the layer number in the log keep the same index: the empty group is
    // layer 1, counting from 0.
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.importer->meshLayers.size(), 3u);
    EXPECT_EQ(b.importer->names, (std::vector<std::string>{"sky", "empty", "land"}));
    ASSERT_TRUE(b.importer->meshLayers[0]);
    EXPECT_FALSE(b.importer->meshLayers[1]);
    EXPECT_TRUE(log.Contains(Log::Severity::Error, "Failed to build a mesh from the layer at picture.svg layer 1"));
    // Layers keep the document's own coordinates (no pivot).
    ExpectVec(b.importer->meshLayers[2]->bounds.center, {5 * 0.0075f, -7.5f * 0.0075f, 0});
    // The game's default never builds layers.
    EXPECT_TRUE(Build("<svg><g><rect width='1' height='1'/></g></svg>").importer->meshLayers.empty());
}

// Everything a split build hands out and logs, floats by their bits.
std::string SplitBuildSummary(const std::string& svg, bool keepLayers) {
    ScopedImportLogLevel everything(LogLevel::ERRORS_WARNINGS_AND_INFO);
    LogCapture log;
    auto settings = std::make_shared<ImportSettings>();
    settings->splitMeshesByLayers = true;
    MeshformImporter importer(svg, "split.svg", settings);
    importer.readLayerDocuments = keepLayers;
    std::ostringstream out;
    // Hexadecimal floats are exact. In the default format of six digits, two results differing
    // only in the last bits would print alike.
    out << std::hexfloat;
    try {
        importer.Import();
        out << "imported\n";
    } catch (const ImportException& e) {
        out << "import: " << e.what() << "\n";
    }
    out << importer.errors << "\nlayers:";
    for (const auto& id : importer.layerIds) out << " " << id.value_or("(none)");
    std::shared_ptr<Mesh> mesh;
    std::optional<std::vector<MeshObject>> pieces;
    // Build() is tried even when Import() threw, because the importer keeps what it read before
    // the error. The catch is wider than the one above, so a failure of another kind also becomes
    // text to compare.
    try {
        // Build() must have run before pieces is read in the same statement. Since C++17 the
        // operands of << are evaluated from left to right, which makes this hold.
        out << "\nbuilt " << importer.Build(mesh, pieces) << " " << (pieces ? pieces->size() : 0) << "\n";
    } catch (const std::exception& e) {
        out << "\nbuild: " << e.what() << "\n";
    }
    for (const auto& layer : importer.meshLayers) {
        out << "layer";
        if (layer) {
            for (const glm::vec3& v : layer->vertices) out << " " << v.x << "," << v.y;
            for (const Color32& c : layer->colors) out << " #" << int(c.r) << "." << int(c.g) << "." << int(c.b);
            out << " bounds " << layer->bounds.center.x << "," << layer->bounds.extents.y;
        }
        out << "\n";
    }
    for (const std::string& name : importer.names) out << "name " << name << "\n";
    for (const auto& [severity, text] : log.lines) out << "log " << int(severity) << " " << text << "\n";
    return out.str();
}

// A split build that did not keep its layers reads each again as it builds it: the layers, their
// names and every log line are those of the kept layers, also where reading stopped early.
TEST_F(MeshBuilderTest, LayersReadAgainAreTheLayersKept) {
    const std::string square = "<rect width='4' height='4' fill='#808080'/>";
    const std::string cases[] = {
        "<svg><g id='sky'><rect width='10' height='5' fill='#00f'/></g><g id='empty'/><g><polygon points='0,0 "
        "5,0 0,5'/><g id='inner'><circle cx='2' cy='2' r='1'/></g></g></svg>",
        // Reading logs (an unreadable colour, a useless path command): said once, not again per layer.
        "<svg><g id='c'><rect width='1' height='1' fill='#12345'/><path d='M0 0L1 0L0 1ZM3 3'/></g></svg>",
        // A use reaching outside its group, a group under an element that has no class.
        "<svg><rect id='r' width='2' height='2'/><g id='l'><use xlink:href='#r'/>" + square + "</g><text><g id='t'>" +
            square + "</g></text></svg>",
        // Reading stops inside a group (a duplicate id), at malformed text, at a nested svg.
        "<svg><rect id='d' width='1' height='1'/><g id='x'>" + square + "<rect id='d'/></g><g id='y'/></svg>",
        "<svg><g id='m'>" + square + "</g><g id='n'><rect width='1' height='1'></svg>",
        "<svg><g id='o'>" + square + "<svg>" + square + "</svg></g><g id='p'>" + square + "</g></svg>",
        // A layer whose stencil cannot be built.
        "<svg>" + square + "<g id='k'><clipPath id='c'><path/></clipPath>" +
            "<rect width='1' height='1' clip-path='url(#c)'/></g></svg>",
    };
    for (const std::string& svg : cases) {
        SCOPED_TRACE(svg);
        const std::string kept = SplitBuildSummary(svg, true);
        // Since the summary lists the captured log lines in order, a message repeated while a
        // layer is read a second time would show up as a difference.
        EXPECT_EQ(SplitBuildSummary(svg, false), kept);
        EXPECT_NE(kept.find("\nlayer"), std::string::npos) << kept;
    }
}

TEST_F(MeshBuilderTest, CreateMeshNeverThrows) {
    const char* bad[] = {
        "",
        "<svg>",
        "not xml",
        "<svg><rect width='x'/></svg>",
        "<svg><g id='a'><use xlink:href='#a'/></g></svg>",
        "<svg><clipPath id='c'><path/></clipPath><rect width='1' height='1' clip-path='url(#c)'/></svg>"};
    for (const char* svg : bad) {
        SCOPED_TRACE(svg);
        LogCapture log;
        // Both results start out filled, so finding them empty afterwards proves that a failure
        // clears them and does not leave stale values.
        std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
        std::optional<std::vector<MeshObject>> pieces = std::vector<MeshObject>(1);
        EXPECT_NO_THROW(RuntimeImport::CreateMesh(svg, mesh, pieces));
        EXPECT_FALSE(mesh);
        EXPECT_FALSE(pieces);
        EXPECT_FALSE(log.lines.empty());
    }
    std::shared_ptr<Mesh> mesh;
    std::optional<std::vector<MeshObject>> pieces;
    RuntimeImport::CreateMesh("<svg><rect width='10' height='10'/></svg>", mesh, pieces);
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->size(), 2u);
    EXPECT_TRUE(mesh);
}

}  // namespace

namespace {

TEST_F(MeshBuilderTest, RepeatedUsesStopAtTheVertexLimit) {
    // 2^20 copies of a square would be two million triangles: the walk stops once past the limit.
    std::string svg = "<svg><defs><g id='b0'><rect width='1' height='1'/></g>";
    // Each group uses the one before it twice, so the drawing doubles with each round while the
    // text grows by one short group: b1 holds 2 squares, b2 holds 4 and b20 holds 1048576, or
    // 2097152 triangles. The order matters too, since a use can only name an element that came
    // earlier.
    for (int i = 1; i <= 20; ++i) {
        svg += "<g id='b" + std::to_string(i) + "'><use xlink:href='#b" + std::to_string(i - 1) +
               "'/><use xlink:href='#b" + std::to_string(i - 1) + "' x='1'/></g>";
    }
    svg += "</defs><use xlink:href='#b20'/></svg>";
    LogCapture log;
    const Built b = Build(svg);
    EXPECT_FALSE(b.ok);
    EXPECT_TRUE(log.Contains(Log::Severity::Error, "more than 65534 vertices"));
}

}  // namespace

namespace {

// What an import gave, in a form that compares: the pieces' corners, or the error it logged.
std::string Outcome(MeshformImporter& importer) {
    LogCapture log;
    std::shared_ptr<Mesh> mesh;
    std::optional<std::vector<MeshObject>> pieces;
    std::ostringstream out;
    try {
        importer.Import();
        if (importer.Build(mesh, pieces) && pieces) {
            for (const MeshObject& piece : *pieces) {
                for (const glm::vec3& v : piece.TriangleMesh->vertices) out << v.x << ',' << v.y << ' ';
            }
        }
    } catch (const ImportException& e) {
        out << "refused: " << e.what();
    }
    for (const auto& line : log.lines) out << '\n' << line.second;
    return out.str();
}

// A borrowed text ends where its view ends, even when the memory after it would read on.
TEST_F(MeshBuilderTest, BorrowedTextIsReadToItsEndOnly) {
    // In the first row, reading on would add a second triangle. In the others the text breaks off
    // early and the bytes after it would complete it, so an importer that ran past the end would
    // find well-formed markup where there is none.
    const struct {
        const char* text;
        const char* after;
    } cases[] = {
        {"<svg><polygon points='0,0 4,0 0,4'/></svg>", "<polygon points='9,9 12,9 9,12'/>"},
        {"<svg><polygon points='0,0 4,0 0,4'/>", "</svg>"},
        {"<svg><polygon points='0,0 4,0 0,4 1", "'/></svg>"},
        {"<svg>\n<rect width='x'/>", "\n\n</svg>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The view points into this buffer, so the buffer has to outlive the borrowing importer.
        // No zero byte marks the end of the view: the next character is the start of the other
        // text.
        const std::string buffer = std::string(c.text) + c.after;
        MeshformImporter owned(std::string(c.text), "");
        MeshformImporter borrowed(MeshformImporter::BorrowedText{std::string_view(buffer).substr(0, strlen(c.text))},
                                  "");
        EXPECT_EQ(Outcome(borrowed), Outcome(owned));
    }
}

// A thread's first big import readies that thread's memory; pictures import the same on any thread,
// before and after.
TEST_F(MeshBuilderTest, BigImportsAreTheSameOnEveryThread) {
    const std::string big = TriangleGrid(12000);
    const std::string small = TriangleGrid(3);
    // Here the first thread imports the big picture before the small one. The new thread takes
    // them the other way round and then repeats the big one, so the small picture is tried both
    // with and without a big import before it.
    const ImportDigest bigHere = DigestImport(big), smallHere = DigestImport(small);
    ImportDigest bigThere, smallThere, bigAgain;
    std::thread other([&] {
        smallThere = DigestImport(small);
        bigThere = DigestImport(big);
        bigAgain = DigestImport(big);
    });
    // The results are written by the other thread through references. Joining first is what makes
    // it legal to read them below.
    other.join();
    EXPECT_EQ(bigHere.pieces, 12000u);
    EXPECT_EQ(bigThere.Line(), bigHere.Line());
    EXPECT_EQ(bigAgain.Line(), bigHere.Line());
    EXPECT_EQ(smallThere.Line(), smallHere.Line());
    EXPECT_EQ(DigestImport(big).Line(), bigHere.Line());
}

}  // namespace
