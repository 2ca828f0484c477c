/*
 * Feeds small documents to the SVG tool's check command and compares its exit status and messages
 * with a table. Helpers build the inputs that are too large or too repetitive to write out: deep
 * nesting, nested entities, long rows of triangles. Each table entry is written to a temporary
 * file, checked in its own process, and searched for texts that must and must not appear. A second
 * test covers command lines and paths that never get as far as a document.
 */
#include <gtest/gtest.h>

#include <string>

#include "run_tool.h"
#include "temp_folder.h"

namespace {

RunResult Svg(const std::string& arguments) { return RunTool(SHARDLUME_SVG_PATH, arguments); }

// The groups are properly closed, so a refusal can only come from the depth and not from malformed
// XML.
std::string Nested(int depth) {
    std::string svg = "<svg>";
    for (int i = 0; i < depth; ++i) svg += "<g>";
    for (int i = 0; i < depth; ++i) svg += "</g>";
    return svg + "</svg>";
}

// Each entity holds ten references to the one before it: e1 stands for 10 copies of the text, e2
// for 100, and e12 for 10 to the power 12. Full expansion would need four trillion characters, so
// an answer at all shows that the tool does not attempt it. The reference is used in an attribute
// and in text, as the two may take different paths through a parser.
std::string EntityBomb() {
    std::string svg = "<?xml version='1.0'?>\n<!DOCTYPE svg [\n<!ENTITY e0 'boom'>\n";
    for (int i = 1; i <= 12; ++i) {
        svg += "<!ENTITY e" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j) svg += "&e" + std::to_string(i - 1) + ";";
        svg += "'>\n";
    }
    return svg + "]>\n<svg><rect id='&e12;' width='1' height='1'/><g fill='#123'>&e12;</g></svg>";
}

// `count` right triangles side by side, each its own piece.
std::string Triangles(int count) {
    std::string svg = "<svg>";
    for (int i = 0; i < count; ++i) {
        // 200 triangles to a row, two units apart both ways: number 201 starts at (2, 2). The legs
        // are half a unit long, written by appending ".5" to the whole number, so neighbours never
        // touch and cannot share a corner. Three vertices each make 65532 for 21844 triangles,
        // within the limit of 65534, and 65535 for 21845, just over it.
        const std::string x = std::to_string(i % 200 * 2), y = std::to_string(i / 200 * 2);
        svg += "<polygon points='" + x + "," + y + " " + x + ".5," + y + " " + x + "," + y + ".5'/>";
    }
    return svg + "</svg>";
}

std::string Repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

constexpr const char* SQUARE = "<rect width='4' height='4'/>";

// The closing square gives the document something to fill. Without it a body of empty groups would
// fail for having fewer than three vertices, and hide the behaviour under test.
std::string Picture(const std::string& body) { return "<svg>" + body + SQUARE + "</svg>"; }

TEST(ShardlumeSvgCheckTest, AnswersForEachKindOfDocument) {
    struct Case {
        // Also the name of the file on disk, since warnings begin with it and the line number.
        const char* file;
        std::string svg;
        int status;
        // Each text must occur somewhere in the output; their order is not checked.
        std::vector<std::string> expected;
        // Texts that would show a wrong answer, such as "imported" beside a build failure or a
        // warning for a line that reads well. The default lets an entry leave it out.
        std::vector<std::string> absent = {};
    };
    // 400001 characters with the '#'. Two messages quote the value, one with the sign and one
    // without, which is why the expected lengths differ by one.
    const std::string longColour = "#" + std::string(400000, 'a');
    // Status 0 means imported, perhaps with warnings. Status 1 covers two stages: "import failed"
    // when the document cannot be read, "build failed" when it reads but gives no usable mesh.
    // Limits are tried from both sides where that is cheap, as with 200000 groups, which import,
    // against 500000, which exceed the bound of 250000 elements. The UTF-16 text states its length
    // of 14 bytes because every second character byte is followed by a zero that would end a C
    // string.
    const Case cases[] = {
        {"clean.svg",
         "<svg><g id='layer'><polygon fill='#0f0' points='0,0 1,0 0,1'/></g></svg>",
         0,
         {"clean.svg: imported, 1 layer(s)"},
         {"warning", "failed"}},
        {"unsupported-element.svg",
         "<svg>\n<text>hi</text>\n<rect width='1' height='1'/></svg>",
         0,
         {"Unsupported SVG features detected", "text element at lines: 2\n", ": imported"}},
        {"prefixed.svg",
         "<svg>\n<polygon inkscape:label='a' points='0,0 1,0 0,1'/></svg>",
         0,
         {"namespaces are not supported. Using namespace inkscape at lines: 2"}},
        {"duplicate-id.svg",
         "<svg><rect id='a'/>\n<circle id='a'/></svg>",
         1,
         {"import failed: Failed to parse Core attribute id with value a: the circle at line 2 has the same id as an "
          "earlier rect"}},
        {"use-before.svg",
         "<svg><use xlink:href='#t'/><rect id='t'/></svg>",
         1,
         {"import failed: Failed to process Use attribute xlink:href with value #t"}},
        {"bad-colour.svg",
         "<svg><rect fill='Red'/></svg>",
         1,
         {"import failed: Failed to parse Presentation Attribute fill with value Red"}},
        {"gradient-fill.svg",
         "<svg><rect width='1' height='1' fill='url(#grad)'/></svg>",
         0,
         {"Hex number must be 6 or 8 digit lenght for color. Input was: \"url(#grad)\""}},
        {"bad-transform.svg",
         "<svg><g transform='skewX()'/></svg>",
         1,
         {"import failed: Failed to parse Transformation Attribute transform with value skewX()"}},
        {"bad-rect.svg",
         "<svg><rect width='abc'/></svg>",
         1,
         {"import failed: Failed to parse Rect attribute width with value abc"}},
        {"bad-path.svg",
         "<svg><path d='Z'/></svg>",
         1,
         {"import failed: Failed to parse Path attribute d with value Z: Z closes a sub-path that has no point yet"}},
        {"bad-points.svg",
         "<svg><polygon points='1 2 3'/></svg>",
         1,
         {"import failed: Failed to parse Polygon attribute points with value 1 2 3: odd number of coordinates"}},
        {"malformed.svg", "<svg>\n<g>\n</svg>", 1, {"import failed: XML is not well formed:", "line 3"}},
        {"external-entity.svg",
         "<!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><svg><rect id='&x;' width='1' height='1'/></svg>",
         0,
         {": imported"}},
        {"entity-bomb.svg", EntityBomb(), 0, {": imported"}},
        {"deep.svg", Nested(100000), 1, {"import failed: Elements are nested more than 1000 levels deep"}},
        {"empty.svg", "", 1, {"import failed: SVG data was null or empty"}},
        {"no-svg.svg",
         "<?xml version='1.0'?><!-- nothing --><svg:svg/>",
         1,
         {"import failed: The root element is <svg:svg>, not <svg> (line 1)"}},
        {"html.svg", "<html>\n<svg/></html>", 1, {"import failed: The root element is <html>, not <svg> (line 1)"}},
        {"utf16.svg",
         std::string("\xFF\xFE<\0s\0v\0g\0/\0>\0", 14),
         1,
         {"import failed: The document is UTF-16 text: only UTF-8 is read"}},
        {"failure-with-report.svg",
         "<svg><foo/><rect id=''/></svg>",
         1,
         {"foo element at lines: 1",
          "import failed: Failed to parse Core attribute id with value : the rect at line 1 "
          "has an empty id"}},
        // Documents that read but that the game cannot build.
        {"nothing-to-fill.svg", "<svg><polygon points='0,0 1,0'/></svg>", 1, {"build failed: Less than 3 vertices"}},
        {"use-of-itself.svg",
         Picture("<defs><g id='loop'><use xlink:href='#loop'/></g></defs><use xlink:href='#loop'/>"),
         1,
         {"build failed: The use element refers to itself"},
         {"imported"}},
        {"clip-cycle.svg",
         Picture("<clipPath id='c' clip-path='url(#c)'><rect width='5' height='5'/></clipPath>"
                 "<rect width='10' height='10' clip-path='url(#c)'/>"),
         1,
         {"build failed: The clip path 'c' refers to itself"},
         {"imported"}},
        {"over-the-vertex-limit.svg",
         Triangles(21845),
         1,
         {"build failed: Triangulation produced a mesh with more than 65534 vertices"},
         {"imported"}},
        {"at-the-vertex-limit.svg", Triangles(21844), 0, {": imported, 0 layer(s)"}},
        // Half a million empty groups: past the walk's limit; fewer are all counted as layers.
        {"empty-groups.svg",
         "<svg>" + Repeated("<g/>", 500000) + "</svg>",
         1,
         {"build failed: The document expands to more than 250000 elements"},
         {"imported"}},
        {"many-layers.svg", Picture(Repeated("<g/>", 200000)), 0, {"many-layers.svg: imported, 200000 layer(s)"}},
        // What the import leaves out without failing: warned of, still imported.
        {"root-presentation.svg",
         "<svg xmlns='http://www.w3.org/2000/svg' width='24' fill='none'\n stroke='currentColor' "
         "style='stroke-width:2;enable-background:new'>" +
             std::string(SQUARE) + "</svg>",
         0,
         {"root-presentation.svg:1: warning: fill on the <svg> element is not read",
          "root-presentation.svg:2: warning: stroke on the <svg> element is not read",
          "root-presentation.svg:2: warning: stroke-width on the <svg> element is not read", ": imported"},
         {"warning: width on the", "xmlns on the", "enable-background on the"}},
        {"nested-svg.svg",
         "<svg><rect width='9' height='9'/>\n<svg>" + std::string(SQUARE) + "</svg></svg>",
         0,
         {"nested-svg.svg:2: warning: a nested <svg> starts the picture again: everything read before it is dropped",
          ": imported"}},
        {"unreadable-colours.svg",
         "<svg>\n<rect width='1' height='1' fill='rgb(255,0,0)'/>\n<rect width='1' height='1' "
         "style='fill:#00ff00;stroke:currentColor'/>\n<rect width='1' height='1' fill='#abc' stroke='none'/></svg>",
         0,
         {"unreadable-colours.svg:2: warning: the fill colour \"rgb(255,0,0)\" cannot be read",
          "unreadable-colours.svg:3: warning: the stroke colour \"currentColor\" cannot be read", "painted black",
          ": imported"},
         {"\"#00ff00\"", "\"#abc\"", "\"none\"", ":4: warning"}},
        {"long-colour.svg",
         "<svg><rect width='1' height='1' fill='" + longColour + "'/></svg>",
         0,
         {"warning: the fill colour \"#aaaaaaaa", "... (400001 characters)\" cannot be read", "Input was: \"aaaaaaaa",
          "... (400000 characters)\"", ": imported"}},
        {"glued-arc-flags.svg",
         "<svg>\n<path d='M0 0h10v10a5 5 0 0110 0z'/>\n<path d='M0 0a5 5 0 0 1 10 0 5 5 0 1 0 0 10z'/></svg>",
         1,
         {"glued-arc-flags.svg:2: warning: arc flags written without separators (\"0110\")",
          "import failed: Failed to parse Path attribute d"},
         {":3: warning"}},
        {"glued-arc-flags-that-read.svg",
         "<svg><path d='M0 0a5 5 0 0110 0 5 5 0 0 1 10 0 1 1z'/></svg>",
         0,
         {"glued-arc-flags-that-read.svg:1: warning: arc flags written without separators (\"0110\")", ": imported"}},
    };
    // One folder serves all entries, as each file is rewritten or created just before it is
    // checked.
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult run = Svg("check " + Quote(folder.Write(c.file, c.svg).string()));
        // Only the start of the output is printed on failure, so a message that did repeat a huge
        // value would not flood the log.
        EXPECT_EQ(run.status, c.status) << run.output.substr(0, 2000);
        for (const std::string& text : c.expected) {
            EXPECT_NE(run.output.find(text), std::string::npos) << "missing \"" << text << "\" in:\n"
                                                                << run.output.substr(0, 2000);
        }
        for (const std::string& text : c.absent) {
            EXPECT_EQ(run.output.find(text), std::string::npos) << "unexpected \"" << text << "\" in:\n"
                                                                << run.output.substr(0, 2000);
        }
        // Applies to every entry, but bites on the long colour and the entity document: shortened
        // messages fit easily, while a single full copy of the colour would be a hundred times
        // over the bound.
        EXPECT_LT(run.output.size(), 4000u) << "a message repeats a long value";
    }
}

TEST(ShardlumeSvgCheckTest, UsageErrorsAndUnreadableFiles) {
    TempFolder folder;
    // No command, no file, two files, an unknown command, a missing file and a folder. All give 2,
    // which keeps them apart from the 1 of a document that was read and refused.
    for (const std::string& arguments :
         {std::string(""), std::string("check"), std::string("check a b"), std::string("frobnicate x.svg"),
          "check " + Quote((folder.path / "missing.svg").string()), "check " + Quote(folder.path.string())}) {
        SCOPED_TRACE(arguments);
        const RunResult run = Svg(arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        // The status alone is not enough: the user must also be told something.
        EXPECT_FALSE(run.output.empty());
    }
}

}  // namespace
