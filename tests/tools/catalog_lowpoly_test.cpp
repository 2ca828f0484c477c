/*
 * Runs the catalogue tool's lowpoly command as a separate process on pictures made by the tests,
 * then reads the resulting SVG back as plain text. A colour function becomes a PNG in a temporary
 * folder, the tool turns that into an SVG beside it, and a small scanner lifts the triangles and
 * their fills out of the text. The tests judge those triangles by count, area, position and
 * colour, and judge refused inputs by exit status, message and the absence of an output file. The
 * steps share nothing but paths inside the temporary folder, so it has to live until the last
 * read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image/image_decoder.h"
#include "platform/image/png_encoder.h"
#include "run_tool.h"
#include "temp_folder.h"
#include "vector_import/mesh/runtime_import.h"

namespace {

const std::string TOOL = SHARDLUME_CATALOG_PATH;

struct Polygon {
    double x[3], y[3];
    std::string fill;
    // Half the cross product of the two edges leaving corner 0. The absolute value makes the
    // winding irrelevant: (0,0) (4,0) (0,3) gives 12 / 2 = 6 in either direction.
    double Area() const { return std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])) / 2; }
};

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Polygon> Polygons(const std::string& svg) {
    std::vector<Polygon> result;
    const std::string start = "<polygon points=\"";
    for (size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        Polygon p;
        // Six hex digits and the terminating zero need seven bytes; the width in %6 keeps sscanf
        // inside the array.
        char fill[8] = {};
        // Stays 0 unless sscanf gets past the closing "/>". The %n is not counted in the return
        // value, so a result of 7 alone would not show that the tag ends where it is expected to.
        int end = 0;
        const int read =
            std::sscanf(svg.c_str() + at + start.size(), "%lf,%lf %lf,%lf %lf,%lf\" fill=\"#%6[0-9a-f]\"/>%n", &p.x[0],
                        &p.y[0], &p.x[1], &p.y[1], &p.x[2], &p.y[2], fill, &end);
        // These checks do not stop the scan: a tag in another format is reported with its first 80
        // characters and still counted, so one bad tag does not also upset the count.
        EXPECT_EQ(read, 7) << svg.substr(at, 80);
        EXPECT_GT(end, 0) << svg.substr(at, 80);
        p.fill = std::string("#") + fill;
        result.push_back(p);
    }
    return result;
}

// An opaque image: `colour(x, y)` gives each pixel's RGB.
template <typename F>
std::filesystem::path WriteImage(const TempFolder& folder, const std::string& name, int w, int h, F colour,
                                 uint8_t alpha = 255) {
    // Widening the first factor makes the whole product size_t arithmetic, so it cannot overflow
    // int.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::array<uint8_t, 3> c = colour(x, y);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Only the pixel at (1, 2) takes the alpha argument. With a value below 255 there is
            // exactly one transparent pixel at a known place, which the refusal message has to
            // name.
            p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = (x == 1 && y == 2) ? alpha : 255;
        }
    }
    const std::filesystem::path path = folder.path / name;
    std::string error;
    EXPECT_TRUE(PngEncoder::WriteRgba(path.string(), w, h, rgba, error)) << error;
    return path;
}

// The split is at w / 2: for a width of 96, columns 0 to 47 get the first colour and 48 to 95 the
// second.
std::array<uint8_t, 3> Halves(int x, int, int w) {
    return x < w / 2 ? std::array<uint8_t, 3>{230, 30, 40} : std::array<uint8_t, 3>{20, 60, 200};
}

// The flags go in unquoted so that one string can carry several options, while each path is quoted
// as a single argument.
RunResult LowPoly(const std::filesystem::path& in, const std::filesystem::path& out, const std::string& flags) {
    return RunTool(TOOL, "lowpoly " + Quote(in.string()) + " -o " + Quote(out.string()) + " " + flags);
}

TEST(CatalogLowPoly, TwoHalvesSplitAlongTheirBorderWithPureColours) {
    TempFolder folder;
    const int w = 96, h = 64;
    const auto image = WriteImage(folder, "halves.png", w, h, [&](int x, int y) { return Halves(x, y, w); });
    const RunResult run = LowPoly(image, folder.path / "halves.svg", "--triangles 300 --seed 7");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string svg = ReadText(folder.path / "halves.svg");
    // The longer side, 96 pixels, becomes 512 units, so the height is 64 * 512 / 96 = 341.33. The
    // border position and the area below depend on this scale, hence the fatal check.
    ASSERT_NE(svg.find("viewBox=\"0 0 512 341.33\""), std::string::npos) << svg.substr(0, 120);
    const std::vector<Polygon> polygons = Polygons(svg);
    ASSERT_EQ(polygons.size(), 300u);

    const double border = 256.0;  // x = 48 pixels of 96, in the drawing's 512 units
    double total = 0, straddling = 0;
    int left = 0, right = 0;
    for (const Polygon& p : polygons) {
        total += p.Area();
        const double low = std::min({p.x[0], p.x[1], p.x[2]}), high = std::max({p.x[0], p.x[1], p.x[2]});
        // The 0.01 margin lets a corner that was rounded when written still count as lying on the
        // border. Triangles that really cross it are only weighed by area, since their colour may
        // be a mixture.
        if (low < border - 0.01 && high > border + 0.01) {
            straddling += p.Area();
        } else if (high <= border + 0.01) {
            ++left;
            // 230, 30, 40 in hex. An exact match means no colour from the other half was mixed in;
            // #143cc8 is likewise 20, 60, 200.
            EXPECT_EQ(p.fill, "#e61e28");
        } else {
            ++right;
            EXPECT_EQ(p.fill, "#143cc8");
        }
    }
    EXPECT_NEAR(total, 512.0 * 341.33, 1.0);  // the triangles tile the frame
    // The colour change is a line of points: almost no triangle crosses it.
    EXPECT_LT(straddling / total, 0.01) << straddling << " of " << total;
    // Keeps the colour checks from passing with hardly any triangles on one side.
    EXPECT_GT(left, 50);
    EXPECT_GT(right, 50);

    // The same picture as a JPEG: its colours blur at the border, the count stays exact.
    Texture texture;
    std::string error;
    // ReadText opens in binary mode, so the PNG bytes, zeros included, pass through the string
    // unchanged.
    const std::string png = ReadText(image);
    ASSERT_TRUE(ImageDecoder::Decode(std::vector<uint8_t>(png.begin(), png.end()), texture, error)) << error;
    const std::vector<uint8_t> jpeg = ImageDecoder::EncodeJpeg(texture, 90);
    const auto jpegPath = folder.Write("halves.jpg", std::string(jpeg.begin(), jpeg.end()));
    ASSERT_EQ(LowPoly(jpegPath, folder.path / "jpeg.svg", "--triangles 300 --seed 7").status, 0);
    EXPECT_EQ(Polygons(ReadText(folder.path / "jpeg.svg")).size(), 300u);
}

TEST(CatalogLowPoly, ExactCountsReproducibleBytesAndTheGameImportsThem) {
    TempFolder folder;
    const auto image = WriteImage(folder, "waves.png", 200, 160, [](int x, int y) {
        // The band runs from -1 (top rows where the sine is negative) to 8 (171 / 20, rounded
        // down). 40 * band therefore leaves the byte range at both ends, and the cast wraps it:
        // -40 becomes 216 and 320 becomes 64.
        const int band = static_cast<int>(std::floor((y + 12 * std::sin(x / 15.0)) / 20));
        return std::array<uint8_t, 3>{static_cast<uint8_t>(40 * band), static_cast<uint8_t>(200 - 20 * band),
                                      static_cast<uint8_t>(x)};
    });
    // 100 and 21844 are the ends of the range the tool accepts. At three vertices a triangle the
    // upper end makes 65532.
    for (const int triangles : {100, 101, 1234, 21844}) {
        SCOPED_TRACE(triangles);
        const std::string flags = "--triangles " + std::to_string(triangles) + " --seed 3";
        ASSERT_EQ(LowPoly(image, folder.path / "a.svg", flags).status, 0);
        ASSERT_EQ(LowPoly(image, folder.path / "b.svg", flags).status, 0);
        const std::string a = ReadText(folder.path / "a.svg");
        EXPECT_EQ(a, ReadText(folder.path / "b.svg"));
        EXPECT_EQ(Polygons(a).size(), static_cast<size_t>(triangles));

        std::shared_ptr<Meshform::Mesh> mesh;
        std::optional<std::vector<MeshObject>> pieces;
        // Feeds the tool's text straight to the runtime importer; one piece per triangle shows
        // that none is dropped or merged on the way in.
        RuntimeImport::CreateMesh(a, mesh, pieces);
        ASSERT_TRUE(pieces.has_value());
        EXPECT_EQ(pieces->size(), static_cast<size_t>(triangles));
    }
    // A long thin frame: long border edges and flat triangles along them.
    const auto strip = WriteImage(folder, "strip.png", 3000, 40, [](int x, int y) {
        // The red ramp starts again every 256 columns, which puts sharp vertical edges along the
        // strip. Green reaches 39 * 6 = 234 and so never wraps.
        return std::array<uint8_t, 3>{static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y * 6), 90};
    });
    for (const int triangles : {100, 5000}) {
        SCOPED_TRACE(triangles);
        const RunResult run = LowPoly(strip, folder.path / "s.svg", "--triangles " + std::to_string(triangles));
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(Polygons(ReadText(folder.path / "s.svg")).size(), static_cast<size_t>(triangles));
    }
    ASSERT_EQ(LowPoly(image, folder.path / "c.svg", "--triangles 1234 --seed 4").status, 0);
    EXPECT_NE(ReadText(folder.path / "c.svg"), ReadText(folder.path / "a.svg"));
}

TEST(CatalogLowPoly, BadInputsGetAMessageAndNoFile) {
    TempFolder folder;
    const auto plain = [](int, int) { return std::array<uint8_t, 3>{90, 90, 90}; };
    const auto good = WriteImage(folder, "good.png", 64, 64, plain);
    const auto tiny = WriteImage(folder, "tiny.png", 20, 64, plain);
    const auto clear = WriteImage(folder, "clear.png", 64, 64, plain, 128);
    const auto text = folder.Write("text.png", "not an image at all");
    // A PNG header claiming 9000 x 9000 pixels.
    std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x23\x28\0\0\x23\x28\x08\x06\0\0\0", 29);
    const auto big = folder.Write("huge.png", huge + std::string(64, '\0'));
    struct Case {
        std::filesystem::path input;
        std::string flags;
        int status;
        std::string message;
    };
    // Status 1 means the picture was read but does not suit; status 2 means a bad option or a path
    // that cannot be read. 21844 is a legal option value, so the 64 x 64 picture, with just 4096
    // pixels, refuses it with 1, while 21845 fails as an option with 2.
    const Case cases[] = {
        {tiny, "", 1, "20 x 64 pixels; low-poly art needs at least 32"},
        {clear, "", 1, "transparent pixels (the first at 1, 2)"},
        {text, "", 1, "is not a PNG or JPEG image"},
        {big, "", 1, "is 9000 x 9000 pixels; at most 8192"},
        {good, "--triangles 99", 2, "--triangles must be from 100 to 21844, not 99"},
        {good, "--triangles 21845", 2, "not 21845"},
        {good, "--triangles 21844", 1, "too few for 21844 triangles"},
        {good, "--triangles lots", 2, "usage:"},
        {folder.path / "missing.png", "", 2, "cannot open"},
        {folder.path, "", 2, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.filename().string() + " " + c.flags);
        const std::filesystem::path out = folder.path / "out.svg";
        const RunResult run = LowPoly(c.input, out, c.flags);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // Every case uses the same output path, so a file left by one case would make the
        // following ones fail as well.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

}  // namespace
