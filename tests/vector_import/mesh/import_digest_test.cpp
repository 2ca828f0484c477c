// Golden digests of whole imports. Each digest covers every piece bit for bit, the bounds, the
// messages, the unsupported-feature report, the layers and the log lines (see import_digest.h), so a
// change anywhere in the import that alters any result fails here. A change that is meant to alter
// results updates the digests it moves, and says why in its commit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "picture_generator.h"
#include "vector_import/mesh/import_digest.h"

using namespace Meshform;

namespace {

// Line() gives the hash followed by the outcome and the number of pieces, so a mismatch shows at
// once whether the count moved or only the details. The generator gives one piece per triangle.
// The last two rows sit on either side of the limit of 65534 vertices: 21844 triangles need 3 *
// 21844 = 65532, while 21845 need 65535 and the import is refused, with no pieces counted.
TEST(ImportDigestTest, GeneratedPictures) {
    struct Case {
        int triangles;
        unsigned seed;
        const char* digest;
    };
    const Case cases[] = {
        {1, 7, "cdc6205257c9b35a built 1"},           {2, 3, "7495cecb0bfd84ca built 2"},
        {241, 11, "e53a9d850a77306a built 241"},      {3000, 7, "6f61187ed8ff1502 built 3000"},
        {3000, 12345, "0fb7025bada3a0e2 built 3000"}, {21844, 7, "9e51c1068856b72a built 21844"},
        {21845, 7, "5ff0118e15088e07 failed 0"},  // one past the vertex limit: refused
    };
    for (const Case& c : cases) {
        // The same assertion serves all rows, so without this trace a failure would not say which
        // picture moved.
        SCOPED_TRACE(std::to_string(c.triangles) + " triangles, seed " + std::to_string(c.seed));
        EXPECT_EQ(DigestImport(MakeLowPolyPicture(c.triangles, c.seed)).Line(), c.digest);
    }
}

// A file that can't be opened raises nothing here: copying from its closed buffer puts no
// characters into the stream, so the result is the same empty string an empty file gives, and the
// caller has to check for it.
std::string ReadSourceFile(const std::string& relative) {
    // Binary mode keeps line endings as stored. With translation, the same file could reach the
    // importer as different bytes on different platforms.
    std::ifstream in(std::string(SHARDLUME_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ImportDigestTest, PicturesOfTheRepository) {
    struct Case {
        const char* path;
        const char* digest;
    };
    // The text is read from the source tree at run time, so editing one of these pictures can move
    // its digest just as a change to the importer can.
    const Case cases[] = {
        {"assets/pictures/fish.svg", "a132b9ed9f9b298f built 1440"},
        {"assets/pictures/flower.svg", "943872526bdd0ee1 built 2964"},
        {"assets/pictures/sunset.svg", "8e3e843ba60aaea5 built 336"},
        {"fuzz/corpus/import/donut.svg", "6e943d34ecb74bc2 built 10"},
        {"fuzz/corpus/import/features.svg", "e5bb82ceae22639b built 58"},
        {"fuzz/corpus/import/triangle.svg", "0ae69ace0a1001d0 built 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string svg = ReadSourceFile(c.path);
        // A missing file must stop the test here. Empty text is an accepted input for DigestImport
        // and has a digest of its own, so going on would report a changed import where only a path
        // is wrong.
        ASSERT_FALSE(svg.empty());
        EXPECT_EQ(DigestImport(svg).Line(), c.digest);
    }
}

// One small document per feature of the import, failures and diagnostics included.
TEST(ImportDigestTest, FeatureFixtures) {
    struct Case {
        const char* svg;
        const char* digest;
    };
    // The piece counts can be followed by hand. A filled rectangle is 2 triangles, so the stroked
    // one with 10 leaves 8 for its outline. Of the two lines only the first has a stroke, and it
    // gives 2 pieces. The picture with the sky and land groups gives 6: 2 for sky, 2 for land's
    // own rectangle and 2 more for the use of sky inside land.
    const Case cases[] = {
        {"<svg><polygon points='0,0 12,0 0,9' fill='#369'/></svg>", "e604ac4322ff2fd8 built 1"},
        {"<svg><polygon points='0,0 10,0 10-10' fill='#f80' opacity='.5' fill-opacity='0.5'/></svg>",
         "90092cb618c0eec8 built 1"},
        {"<svg><polyline points='0 0 20 0 20 20' fill='none' stroke='navy' stroke-width='2px'/></svg>",
         "cdb1761183ca1580 built 4"},
        {"<svg><line x1='0' y1='0' x2='10' y2='5' stroke='#000'/><line x1='0' y1='0' x2='3' y2='3'/></svg>",
         "c834becc1ab971a0 built 2"},
        {"<svg><rect x='1' y='2' width='30' height='40' fill='red' stroke='lime' "
         "stroke-miterlimit='2'/></svg>",
         "592e43da37929538 built 10"},
        {"<svg><circle cx='5' cy='5' r='4'/><ellipse cx='20' cy='5' rx='8' ry='3' fill='teal'/></svg>",
         "f810066123ba4134 built 16"},
        {"<svg><path d='M0 0 L10 0 L10 10Z m2 2 h3 v3 h-3z' fill-rule='evenodd'/></svg>", "0a59fec586f20c68 built 5"},
        {"<svg><path d='M0 0C0 10 10 10 10 0S20-10 20 0Q25 5 30 0T40 0' fill='#123456' "
         "stroke='#654321'/></svg>",
         "74c1d04d39f95810 built 64"},
        {"<svg><path d='M0 0A5 5 0 0 1 10 0a5 5 0 1 0 10 0L20 20z' fill='#0a0'/></svg>", "575a7eddb6c0e5c0 built 15"},
        {"<svg><path d='m1 1l2 0 0 2zM5 5 6 6 7 5 1e1 1E1' stroke='#00f' stroke-width='.5'/></svg>",
         "081dda3b401c4614 built 14"},
        {"<svg><g transform='translate(10,20) scale(2)'><rect width='5' height='5'/></g>"
         "<g transform='rotate(30 5 5) skewX(10) skewY(5)'><rect width='5' height='5'/></g>"
         "<g transform='matrix(1 0 0.5 1 3 4)'><rect width='5' height='5'/></g></svg>",
         "21b449964239e8e5 built 6"},
        {"<svg><g transform='translate(-.5 .25) scale(+.5,1.5e0)'><rect width='4' height='4'/></g></svg>",
         "bb73ff75145f7857 built 2"},
        {"<svg><g opacity='0.5' fill='#ff0000'><g fill-opacity='0.8'><rect width='4' "
         "height='4'/></g></g></svg>",
         "0a5321f34acb4c5a built 2"},
        {"<svg><rect width='4' height='4' style='fill:#00ff00;stroke:#ff00ff;stroke-width:1'/>"
         "<rect x='5' width='4' height='4' style='fill:#00ff00; stroke:none'/></svg>",
         "5e1bbd17527384f8 built 12"},
        {"<svg><defs><polygon id='t' points='0,0 4,0 0,4'/></defs><use xlink:href='#t' x='10'/>"
         "<use xlink:href='#t' transform='scale(2)' y='3' fill='#abc'/></svg>",
         "cfff85f21f652dc8 built 2"},
        {"<svg><clipPath id='c'><circle cx='5' cy='5' r='5'/></clipPath>"
         "<g clip-path='url(#c)'><rect width='10' height='10' clip-path='url(#c)'/>"
         "<rect width='20' height='3' clip-path='url(#missing)'/></g></svg>",
         "06a166e3a07478b6 built 19"},
        {"<svg><g id='sky'><rect width='10' height='5'/></g><g id='empty'/>"
         "<g id='land'><g><rect y='5' width='10' height='5'/></g><use xlink:href='#sky'/></g></svg>",
         "28c043b4bdf1ade1 built 6"},
        {"<svg xmlns:inkscape='x'>\n<text>hi</text>\n<rect width='1' height='1' rx='1' inkscape:label='a'/>\n"
         "<linearGradient id='g'/><rect width='2' height='2' fill='url(#g)'/></svg>",
         "068fdce2b217d24b built 4"},
        {"<svg><polygon points='0,0 1,0 0,0.0001'/><polygon points='0,0 10,0 0,10' fill='none'/></svg>",
         "ac4f4718fd140418 failed 0"},
        {"<svg><g><svg><rect width='1' height='1'/></svg></g><rect width='1' height='1'/></svg>",
         "eaa24f8719420145 failed 0"},
        {"<svg width='10' height='10'/>", "f0d7850f45f6694b failed 0"},
        {"<svg><rect id='a' width='1' height='1'/><circle id='a' r='1'/></svg>", "2a341f03985c5a48 failed 0"},
        {"<svg><use xlink:href='#later'/><rect id='later'/></svg>", "69338cfcebf60ca5 failed 0"},
        {"<svg><rect width='1' height='1' fill='Red'/></svg>", "efa094ec02f577c7 failed 0"},
        {"<svg><g transform='rotate(10 20)'><rect width='1' height='1'/></g></svg>", "0697ac2ae1c2be2d failed 0"},
        {"<svg><polygon points='0,0 10'/></svg>", "95585eb50124b6c3 failed 0"},
        {"<svg>\n<g>\n<rect width='1' height='1'/>\n</svg>", "ffa16206a3b8dd25 failed 0"},
        {"", "b1abb0ab25ab6aed failed 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        // Documents the importer refuses go through the same call as the ones it builds:
        // DigestImport returns a digest for them as well, so no row needs a try block.
        EXPECT_EQ(DigestImport(c.svg).Line(), c.digest);
    }
}

// The digest must notice a change in any one kind of result, or the golden lists above prove nothing.
TEST(ImportDigestTest, TellsApartResultsThatDifferInOneRespect) {
    struct Case {
        const char* what;
        const char* svg;
        const char* other;
    };
    const Case cases[] = {
        {"a colour byte", "<svg><polygon points='0,0 10,0 0,10' fill='#336699'/></svg>",
         "<svg><polygon points='0,0 10,0 0,10' fill='#336698'/></svg>"},
        {"a vertex", "<svg><polygon points='0,0 10,0 0,10'/><polygon points='0,0 10,0 0,10'/></svg>",
         "<svg><polygon points='0,0 10,0 0,10'/><polygon points='0,0 10,0 0,10.001'/></svg>"},
        {"the order of pieces",
         "<svg><polygon points='0,0 10,0 0,10' fill='#f00'/><polygon points='0,0 10,0 0,10' "
         "fill='#0f0'/></svg>",
         "<svg><polygon points='0,0 10,0 0,10' fill='#0f0'/><polygon points='0,0 10,0 0,10' "
         "fill='#f00'/></svg>"},
        {"a failure message", "<svg><rect id='a'/><rect id='a'/></svg>", "<svg><rect id='b'/><rect id='b'/></svg>"},
        {"a report line", "<svg>\n<text/><rect width='1' height='1'/></svg>",
         "<svg><text/>\n<rect width='1' height='1'/></svg>"},
        {"a layer", "<svg><g id='a'><rect width='1' height='1'/></g></svg>",
         "<svg><g id='b'><rect width='1' height='1'/></g></svg>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the hashes are compared below, since Line() also carries the outcome and the count,
        // and a difference there would hide a hash that failed to notice.
        const ImportDigest digest = DigestImport(c.svg);
        EXPECT_EQ(DigestImport(c.svg).hash, digest.hash);  // the same picture, the same digest
        EXPECT_NE(DigestImport(c.other).hash, digest.hash);
    }
}

}  // namespace
