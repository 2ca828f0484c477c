#include <gtest/gtest.h>

#include <string>

#include "run_tool.h"
#include "temp_folder.h"

namespace {

RunResult Svg(const std::string& arguments) { return RunTool(SHARDLUME_SVG_PATH, arguments); }

std::string Nested(int depth) {
    std::string svg = "<svg>";
    for (int i = 0; i < depth; ++i) svg += "<g>";
    for (int i = 0; i < depth; ++i) svg += "</g>";
    return svg + "</svg>";
}

std::string EntityBomb() {
    std::string svg = "<?xml version='1.0'?>\n<!DOCTYPE svg [\n<!ENTITY e0 'boom'>\n";
    for (int i = 1; i <= 12; ++i) {
        svg += "<!ENTITY e" + std::to_string(i) + " '";
        for (int j = 0; j < 10; ++j) svg += "&e" + std::to_string(i - 1) + ";";
        svg += "'>\n";
    }
    return svg + "]>\n<svg><rect id='&e12;' width='1'/><g fill='#123'>&e12;</g></svg>";
}

TEST(ShardlumeSvgCheckTest, AnswersForEachKindOfDocument) {
    struct Case {
        const char* file;
        std::string svg;
        int status;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"clean.svg", "<svg><g id='layer'><polygon fill='#0f0'/></g></svg>", 0, {"clean.svg: imported, 1 layer(s)"}},
        {"unsupported-element.svg",
         "<svg>\n<text>hi</text>\n<rect/></svg>",
         0,
         {"Unsupported SVG features detected", "text element at lines: 2\n", ": imported"}},
        {"prefixed.svg",
         "<svg>\n<polygon inkscape:label='a'/></svg>",
         0,
         {"namespaces are not supported. Using namespace inkscape at lines: 2"}},
        {"duplicate-id.svg",
         "<svg><rect id='a'/><rect id='a'/></svg>",
         1,
         {"import failed: Failed to parse Core attribute id with value a"}},
        {"use-before.svg",
         "<svg><use xlink:href='#t'/><rect id='t'/></svg>",
         1,
         {"import failed: Failed to process Use attribute xlink:href with value #t"}},
        {"bad-colour.svg",
         "<svg><rect fill='Red'/></svg>",
         1,
         {"import failed: Failed to parse Presentation Attribute fill with value Red"}},
        {"gradient-fill.svg",
         "<svg><rect fill='url(#grad)'/></svg>",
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
         "<!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><svg><rect id='&x;'/></svg>",
         0,
         {": imported"}},
        {"entity-bomb.svg", EntityBomb(), 0, {": imported"}},
        {"deep.svg", Nested(100000), 1, {"import failed: Elements are nested more than 1000 levels deep"}},
        {"empty.svg", "", 1, {"import failed: SVG data was null or empty"}},
        {"no-svg.svg", "<?xml version='1.0'?><!-- nothing --><svg:svg/>", 1, {"Build stack is not initalized"}},
        {"failure-with-report.svg",
         "<svg><foo/><rect id=''/></svg>",
         1,
         {"foo element at lines: 1", "import failed: Failed to parse Core attribute id with value "}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult run = Svg("check " + Quote(folder.Write(c.file, c.svg).string()));
        EXPECT_EQ(run.status, c.status) << run.output;
        for (const std::string& text : c.expected) {
            EXPECT_NE(run.output.find(text), std::string::npos) << "missing \"" << text << "\" in:\n" << run.output;
        }
    }
}

TEST(ShardlumeSvgCheckTest, UsageErrorsAndUnreadableFiles) {
    TempFolder folder;
    for (const std::string& arguments :
         {std::string(""), std::string("check"), std::string("check a b"), std::string("frobnicate x.svg"),
          "check " + Quote((folder.path / "missing.svg").string()), "check " + Quote(folder.path.string())}) {
        SCOPED_TRACE(arguments);
        const RunResult run = Svg(arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_FALSE(run.output.empty());
    }
}

}  // namespace
