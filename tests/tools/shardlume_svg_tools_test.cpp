/*
 * Covers the SVG tool's inspect, render and digest commands by running them as processes and
 * checking status, text, JSON and pixels. Most tests draw on one shared picture whose pieces,
 * bounds and colours can be worked out by hand. Rendered files are read back by a small PNG reader
 * that uses zlib directly, so the tool's encoder is not checked against its own code. Where
 * standard output must be exact, the runs discard standard error.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "run_tool.h"
#include "temp_folder.h"

namespace {

// The rectangle is cut into two triangles and the polygon is a third, hence 3 pieces and 9
// vertices in the tests. Together they span 100 x 100 units.
const std::string PICTURE =
    "<svg><rect width='100' height='50' fill='#ff0000'/><polygon points='0,50 100,50 50,100' fill='#0000ff' "
    "fill-opacity='0.5'/></svg>";

// Four bytes a pixel, row after row from the top.
struct DecodedPng {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Each char goes through uint8_t first: where char is signed, 0x89 would otherwise widen to
// 0xffffff89 and spoil the upper bytes. The caller must make sure that four bytes are there.
uint32_t BigEndian(const std::string& data, size_t at) {
    return (uint32_t(uint8_t(data[at])) << 24) | (uint32_t(uint8_t(data[at + 1])) << 16) |
           (uint32_t(uint8_t(data[at + 2])) << 8) | uint32_t(uint8_t(data[at + 3]));
}

// Reads back what the tool writes: 8-bit RGBA, unfiltered rows.
DecodedPng DecodePng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedPng png;
    EXPECT_EQ(data.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::string idat;
    // A chunk takes at least 12 bytes: length, type and checksum at four each, plus the body.
    // Fewer than that left over ends the walk.
    for (size_t at = 8; at + 12 <= data.size();) {
        const uint32_t length = BigEndian(data, at);
        const std::string type = data.substr(at + 4, 4);
        const std::string body = data.substr(at + 8, length);
        // The checksum covers the type and the body but not the length field, so it starts four
        // bytes in and runs for length + 4.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data() + at + 4), length + 4);
        EXPECT_EQ(crc, BigEndian(data, at + 8 + length)) << type;
        if (type == "IHDR") {
            png.width = static_cast<int>(BigEndian(body, 0));
            png.height = static_cast<int>(BigEndian(body, 4));
            // Eight bits a channel and colour type 6, RGBA. The row arithmetic below holds for
            // this layout only.
            EXPECT_EQ(body[8], 8);
            EXPECT_EQ(body[9], 6);
        } else if (type == "IDAT") {
            // The image data is one zlib stream that may be spread over several chunks, so the
            // bodies are joined before unpacking.
            idat += body;
        }
        at += 12 + length;
    }
    // Every row has a filter byte in front of its pixels: at a width of 40 that is 161 bytes a
    // row, or 6440 for 40 rows.
    std::vector<uint8_t> raw(static_cast<size_t>(png.height) * (png.width * 4 + 1));
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()), Z_OK);
    for (int y = 0; y < png.height; ++y) {
        // Filter 0 means that the bytes are the pixels themselves; with any other filter they
        // could not be copied out as they are.
        EXPECT_EQ(raw[y * (png.width * 4 + 1)], 0);
        const auto row = raw.begin() + y * (png.width * 4 + 1) + 1;
        png.rgba.insert(png.rgba.end(), row, row + png.width * 4);
    }
    return png;
}

TEST(ShardlumeSvgInspectTest, SummaryAndJson) {
    TempFolder folder;
    const std::string file = Quote(folder.Write("picture.svg", PICTURE).string());
    const RunResult summary = RunTool(SHARDLUME_SVG_PATH, "inspect " + file);
    EXPECT_EQ(summary.status, 0) << summary.output;
    for (const char* text :
         {"pieces: 3", "vertices: 9", "x 0 .. 100, y 0 .. 100 (100 x 100)", "centre (0, 0, 0), size (0.75, 0.75, 0)"}) {
        EXPECT_NE(summary.output.find(text), std::string::npos) << text << "\n" << summary.output;
    }

    // Standard error is dropped so that nothing but the JSON reaches the parser.
    const RunResult json = RunTool(SHARDLUME_SVG_PATH, "inspect " + file + " --json", "2>/dev/null");
    ASSERT_EQ(json.status, 0);
    const nlohmann::json parsed = nlohmann::json::parse(json.output);
    ASSERT_EQ(parsed["pieces"].size(), 3u);
    // Pieces keep the drawing order, so the polygon is the last. Half opacity is 0.5 * 255 =
    // 127.5, cut down to 127.
    EXPECT_EQ(parsed["pieces"][2]["rgba"], nlohmann::json({0, 0, 255, 127}));
    EXPECT_EQ(parsed["pieces"][0]["v"].size(), 3u);
    EXPECT_EQ(parsed["bounds"]["size"], nlohmann::json({0.75, 0.75, 0.0}));
    // The blue triangle's tip is the drawing's lowest point.
    EXPECT_FLOAT_EQ(parsed["pieces"][2]["v"][2][1].get<float>(), -0.375f);
}

TEST(ShardlumeSvgInspectTest, FailuresAndUsage) {
    TempFolder folder;
    const RunResult empty =
        RunTool(SHARDLUME_SVG_PATH, "inspect " + Quote(folder.Write("e.svg", "<svg/>").string()), "2>/dev/null");
    EXPECT_EQ(empty.status, 1);
    // With standard error discarded, finding the message here shows that inspect reports a failed
    // build on standard output.
    EXPECT_NE(empty.output.find("e.svg: build failed: Less than 3 vertices"), std::string::npos) << empty.output;
    const RunResult broken =
        RunTool(SHARDLUME_SVG_PATH, "inspect " + Quote(folder.Write("b.svg", "<svg><g></svg>").string()));
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.output.find("XML is not well formed"), std::string::npos);
    EXPECT_EQ(RunTool(SHARDLUME_SVG_PATH, "inspect").status, 2);
    EXPECT_EQ(RunTool(SHARDLUME_SVG_PATH, "inspect missing.svg").status, 2);
    EXPECT_EQ(RunTool(SHARDLUME_SVG_PATH, "render x.svg").status, 2);
    EXPECT_EQ(RunTool(SHARDLUME_SVG_PATH, "render x.svg -o y.png --width 0").status, 2);
    // A number followed by a letter is refused as a whole, not read as 12.
    EXPECT_EQ(RunTool(SHARDLUME_SVG_PATH, "render x.svg -o y.png --width 12q").status, 2);
}

TEST(ShardlumeSvgRenderTest, WritesTheFlatPicture) {
    TempFolder folder;
    const std::string out = (folder.path / "thumb.png").string();
    // At a width of 40 each pixel covers 2.5 units of the drawing.
    const RunResult run = RunTool(SHARDLUME_SVG_PATH, "render " + Quote(folder.Write("p.svg", PICTURE).string()) +
                                                          " -o " + Quote(out) + " --width 40");
    ASSERT_EQ(run.status, 0) << run.output;
    const DecodedPng png = DecodePng(out);
    ASSERT_EQ(png.width, 40);
    ASSERT_EQ(png.height, 40);
    const auto pixel = [&](int x, int y) {
        const uint8_t* p = &png.rgba[(static_cast<size_t>(y) * png.width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(1, 1), (std::vector<int>{255, 0, 0, 255}));
    // This pixel's centre is at (51.25, 63.75) in the drawing, below the rectangle and inside the
    // triangle. The colour stays pure blue with alpha 127, so it is not blended onto a background.
    EXPECT_EQ(pixel(20, 25), (std::vector<int>{0, 0, 255, 127}));
    EXPECT_EQ(pixel(1, 38)[3], 0);  // outside the triangle: transparent
}

// A folder given as the picture is refused by every command with a message and the usage status,
// never an abort.
TEST(ShardlumeSvgFilesTest, AFolderIsAnsweredNotAborted) {
    TempFolder folder;
    const std::string dir = Quote(folder.path.string());
    for (const std::string& command : {"inspect " + dir, "check " + dir, "digest " + dir,
                                       "render " + dir + " -o " + Quote((folder.path / "out.png").string())}) {
        SCOPED_TRACE(command);
        const RunResult run = RunTool(SHARDLUME_SVG_PATH, command);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("cannot read " + folder.path.string() + ": Is a directory"), std::string::npos)
            << run.output;
    }
}

// A drawing 100,000 times taller than wide is drawn with its longer side at the bound, and the
// tool says so; a thousand times taller, the same.
TEST(ShardlumeSvgRenderTest, ATallPictureIsBoundedAndSaysSo) {
    TempFolder folder;
    // The height is held at 8192, and the width follows from the proportions: 8192 / 1000 is about
    // 8, while 8192 / 100000 is less than one pixel and is raised to 1.
    const struct {
        const char* tip;
        int width;
    } cases[] = {{"0,100000", 1}, {"0,1000", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        const std::string out = (folder.path / "tall.png").string();
        const std::string svg = std::string("<svg><polygon points='0,0 1,0 ") + c.tip + "'/></svg>";
        const RunResult run = RunTool(SHARDLUME_SVG_PATH,
                                      "render " + Quote(folder.Write("tall.svg", svg).string()) + " -o " + Quote(out));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("warning: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("longer side is at most 8192 pixels"), std::string::npos) << run.output;
        const DecodedPng png = DecodePng(out);
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, 8192);
    }
}

TEST(ShardlumeSvgDigestTest, OneLinePerFileAndTheWorstStatus) {
    TempFolder folder;
    const std::string good = folder.Write("good.svg", PICTURE).string();
    const std::string other =
        folder.Write("other.svg", "<svg><rect width='100' height='50' fill='#ff0001'/></svg>").string();
    const std::string empty = folder.Write("empty.svg", "<svg/>").string();

    const RunResult both = RunTool(SHARDLUME_SVG_PATH, "digest " + Quote(good) + " " + Quote(other), "2>/dev/null");
    EXPECT_EQ(both.status, 0);
    std::istringstream lines(both.output);
    std::string hash1, state1, pieces1, path1, hash2, state2, pieces2, path2;
    // Extraction splits at white space, so this reading relies on the temporary folder's path
    // having no spaces.
    lines >> hash1 >> state1 >> pieces1 >> path1 >> hash2 >> state2 >> pieces2 >> path2;
    EXPECT_EQ(hash1.size(), 16u);
    EXPECT_EQ(state1 + " " + pieces1 + " " + path1, "built 3 " + good);
    EXPECT_EQ(state2 + " " + pieces2 + " " + path2, "built 2 " + other);
    EXPECT_NE(hash1, hash2);
    // The same file again gives the same line.
    EXPECT_EQ(RunTool(SHARDLUME_SVG_PATH, "digest " + Quote(good), "2>/dev/null").output.substr(0, 16), hash1);

    // One file that cannot be built raises the status to 1 although the other succeeds, and it
    // still gets its own line, with 0 pieces.
    const RunResult failed = RunTool(SHARDLUME_SVG_PATH, "digest " + Quote(good) + " " + Quote(empty), "2>/dev/null");
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find(" failed 0 " + empty), std::string::npos) << failed.output;
    // A file that cannot be read gives 2 even beside a good one.
    EXPECT_EQ(RunTool(SHARDLUME_SVG_PATH, "digest " + Quote(good) + " missing.svg").status, 2);
    EXPECT_EQ(RunTool(SHARDLUME_SVG_PATH, "digest").status, 2);
}

}  // namespace
