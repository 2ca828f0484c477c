/*
 * Runs the catalogue tool's compose command on small scenes and checks the exit status, the output
 * text and the files it leaves. Each test builds its own Shelf, a temporary art folder with two
 * tiny packages, writes scenes into it and composes from there, so no installed art is needed.
 * SCENE is the valid starting text for all of them. Two tests vary it by replacing one fragment at
 * a time, so an edit to SCENE has to keep the exact wording and spacing those fragments look for.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/image/image_decoder.h"
#include "run_tool.h"
#include "temp_folder.h"
#include "vector_import/mesh/runtime_import.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exact for the comparisons. A file that cannot be opened reads as an
// empty string, so the tests assert the tool's status before they compare texts.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An art shelf laid out as npm installs the two packages, with one small picture in each: a red
// square (Twemoji's file per picture) and a green one (an Iconify icon set, with an alias).
struct Shelf {
    TempFolder folder;
    Shelf() {
        fs::create_directories(folder.path / "art/node_modules/@twemoji/svg");
        fs::create_directories(folder.path / "art/node_modules/@iconify-json/fluent-emoji-flat");
        folder.Write("art/node_modules/@twemoji/svg/1f7e5.svg",
                     "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 36 36'>"
                     "<path fill='#dd2e44' d='M0 0h36v36H0z'/></svg>");
        // SCENE asks for the alias "square", so composing it has to follow the alias to
        // "green-square". The green covers 4 to 28 of the 32 units, which leaves a clear margin
        // but fills the centre, where the test samples the colour.
        folder.Write("art/node_modules/@iconify-json/fluent-emoji-flat/icons.json",
                     R"({"prefix": "fluent-emoji-flat", "width": 32, "height": 32,
                         "icons": {"green-square": {"body": "<path fill=\"#00d26a\" d=\"M4 4h24v24H4z\"/>"}},
                         "aliases": {"square": {"parent": "green-square"}}})");
    }
    fs::path Scene(const std::string& name, const std::string& json) const { return folder.Write(name, json); }
    // The paths are quoted here, but the extra arguments are passed as they come, so a caller has
    // to quote its own, as the --flat call does.
    RunResult Compose(const fs::path& scene, const fs::path& out, const std::string& more = "") const {
        return RunTool(SHARDLUME_CATALOG_PATH, "compose " + Quote(scene.string()) + " -o " + Quote(out.string()) +
                                                   " --art " + Quote((folder.path / "art").string()) + " " + more);
    }
};

const char* SCENE = R"({"title": "Two squares", "background": {"kind": "sky", "seed": 3, "palette": ["#102030"]},
  "subjects": [{"art": "twemoji:1f7e5", "x": 0.5, "y": 0.5, "size": 0.4},
               {"art": "fluent-emoji-flat:square", "x": 0.85, "y": 0.85, "size": 0.2, "flip": true}],
  "pieces": 400, "seed": 9})";

// A failed decode is reported without stopping the test, because gtest's ASSERT macros cannot be
// used in a function that returns a value. The caller asserts the size before it reads a pixel.
Texture Decode(const fs::path& png) {
    const std::string bytes = ReadText(png);
    Texture image;
    std::string error;
    EXPECT_TRUE(ImageDecoder::Decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), image, error)) << error;
    return image;
}

TEST(CatalogCompose, ASceneBecomesTheSameLowPolyPictureEveryTime) {
    Shelf shelf;
    const fs::path scene = shelf.Scene("scene.json", SCENE);
    // Nothing here creates the "out" folder, so the second run also depends on the tool making it.
    const fs::path first = shelf.folder.path / "first.svg", second = shelf.folder.path / "out/second.svg";
    const fs::path flat = shelf.folder.path / "flat.png";
    // Only this run asks for the flat picture, so the comparison below also shows that --flat
    // leaves the SVG unchanged.
    ASSERT_EQ(shelf.Compose(scene, first, "--flat " + Quote(flat.string())).status, 0);
    const RunResult again = shelf.Compose(scene, second);
    ASSERT_EQ(again.status, 0) << again.output;
    const std::string svg = ReadText(first);
    EXPECT_EQ(svg, ReadText(second));

    std::shared_ptr<Meshform::Mesh> mesh;
    std::optional<std::vector<MeshObject>> pieces;
    RuntimeImport::CreateMesh(svg, mesh, pieces);
    ASSERT_TRUE(pieces.has_value());
    EXPECT_EQ(pieces->size(), 400u);

    // The flat scene: the palette's sky at the top, each subject where the scene puts it.
    const Texture image = Decode(flat);
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 720);
    // Takes a place as fractions of the 720-pixel square: 0.5 gives column or row 360. Values have
    // to stay below 1, since 1.0 would give 720, one past the last pixel.
    const auto at = [&](double x, double y) {
        const uint8_t* p = image.Pixel(static_cast<int>(x * 720), static_cast<int>(y * 720));
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(0.5, 0.5), (std::array<int, 3>{0xdd, 0x2e, 0x44}));
    EXPECT_EQ(at(0.85, 0.85), (std::array<int, 3>{0x00, 0xd2, 0x6a}));
    EXPECT_EQ(at(0.5, 0.0), (std::array<int, 3>{0x10, 0x20, 0x30}));
}

// Each change to a scene changes its picture: the seed, the pieces, a subject's place.
TEST(CatalogCompose, WhatTheSceneSaysChangesThePicture) {
    Shelf shelf;
    const fs::path base = shelf.folder.path / "base.svg";
    ASSERT_EQ(shelf.Compose(shelf.Scene("base.json", SCENE), base).status, 0);
    const struct Case {
        const char* caption;
        const char *from, *to;
    } cases[] = {
        {"seed", R"("seed": 9)", R"("seed": 10)"},
        {"pieces", R"("pieces": 400)", R"("pieces": 401)"},
        {"place", R"("x": 0.5, "y": 0.5)", R"("x": 0.4, "y": 0.5)"},
        {"backdrop", R"("kind": "sky")", R"("kind": "space")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        std::string text = SCENE;
        // Only the first match is replaced, and there has to be one: otherwise find returns npos
        // and replace throws std::out_of_range.
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        const fs::path out = shelf.folder.path / (std::string(c.caption) + ".svg");
        ASSERT_EQ(shelf.Compose(shelf.Scene(std::string(c.caption) + ".json", text), out).status, 0);
        // Each variant is compared with the unchanged scene, not with the other variants.
        EXPECT_NE(ReadText(out), ReadText(base));
    }
}

// A scene the tool cannot make is refused with the file and the reason, and nothing is written.
TEST(CatalogCompose, AFaultySceneIsRefusedWithTheReason) {
    Shelf shelf;
    // Each row breaks one thing and gives a part of the message expected for it. The last row
    // leaves two "subjects" keys in the scene, the added empty list after the full one, and
    // expects a complaint about the list.
    const struct Case {
        const char *from, *to, *message;
    } cases[] = {
        {R"("seed": 9)", R"("seeds": 9)", "\"seeds\""},
        {R"("kind": "sky")", R"("kind": "moon")", "\"kind\" must be one of"},
        {R"(["#102030"])", R"(["blue"])", "colours are written #rrggbb"},
        {R"("pieces": 400)", R"("pieces": 21845)", "\"pieces\" must be from 100 to 21844"},
        {R"("size": 0.4)", R"("size": 0)", "\"size\" must be a number"},
        {"twemoji:1f7e5", "twemoji:1f7e6", "twemoji:1f7e6: no such picture"},
        {"twemoji:1f7e5", "twemoji:../x", "no such picture"},
        {"fluent-emoji-flat:square", "fluent-emoji-flat:circle", "no such icon"},
        {"fluent-emoji-flat:square", "noto:square", "\"art\" must be"},
        {R"("pieces": 400,)", R"("pieces": 400, "subjects": [],)", "\"subjects\" must list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = SCENE;
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        // The names are reused for every case. Nothing deletes bad.svg, so a run that did write it
        // would make the later cases fail too.
        const fs::path scene = shelf.Scene("bad.json", text), out = shelf.folder.path / "bad.svg";
        const RunResult run = shelf.Compose(scene, out);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(scene.string()), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(out));
    }
    // This comes after the loop because the cases above need the package in place. The scene is
    // now the valid one, so the refusal has to come from the missing folder.
    fs::remove_all(shelf.folder.path / "art/node_modules/@twemoji");
    const RunResult missing = shelf.Compose(shelf.Scene("scene.json", SCENE), shelf.folder.path / "x.svg");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("not installed"), std::string::npos) << missing.output;
}

}  // namespace
