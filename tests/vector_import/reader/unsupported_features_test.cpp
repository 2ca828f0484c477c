/*
 * Small SVG strings go through the importer, and the tests check the text it builds about features
 * it cannot use: the wording, the line numbers, where lists are cut, and at which log levels there
 * is a report. Most tests use ReportOf, which sets the level and the warning limit, runs one
 * import and hands back the importer's error text. The last test drives the importer directly,
 * because its import throws and the state left behind is what matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "import_fixtures.h"
#include "vector_import/reader/import_error.h"

using namespace Meshform;

namespace {

// This text stands between the document path and the first entry, so a search for it plus an entry
// matches only when that entry comes first.
const std::string HEADER_END =
    "\n\nRead the documentation and check your graphics production software's SVG exporter settings. Unless fixed, "
    "the graphic may not appear in Shardlume as intended.\n\nUnsupported features are:\n\n";

std::string ReportOf(const std::string& svg, LogLevel level = LogLevel::ERRORS_AND_WARNINGS, int maxWarnings = 5) {
    ScopedImportLogLevel settings(level, maxWarnings);
    auto importer = ImportSvg(svg, "pictures/cat.svg");
    EXPECT_FALSE(importer->unsupportedElements) << "the record is dropped after the report";
    return importer->errors;
}

TEST(UnsupportedFeaturesTest, FullReportForAnElementAndAnAttribute) {
    const std::string report = ReportOf(
        "<svg>\n"
        "<text x='1'><rect/></text>\n"
        "<rect rx='2'/>\n"
        "<circle rx='2'/>\n"
        "</svg>");
    EXPECT_EQ(report, "Unsupported SVG features detected while importing the SVG document at:\npictures/cat.svg" +
                          HEADER_END + "text element at lines: 2\n\nrx attribute at lines: 3, 4\n\n");
}

TEST(UnsupportedFeaturesTest, DescriptionsAndLines) {
    struct Case {
        const char* svg;
        const char* expectedLine;
    };
    const Case cases[] = {
        // A prefix names its namespace; a namespace declaration gives "xmlns".
        {"<svg>\n<polygon inkscape:label='x'/>\n</svg>",
         "namespaces are not supported. Using namespace inkscape at lines: 2\n"},
        {"<svg>\n<g xmlns:sodipodi='u'/>\n</svg>", "namespaces are not supported. Using namespace xmlns at lines: 2\n"},
        {"<svg>\n<sodipodi:namedview/>\n</svg>",
         "namespaces are not supported. Using namespace sodipodi at lines: 2\n"},
        // The plain href of newer SVG is not the use reference.
        {"<svg><rect id='r'/>\n<use href='#r'/></svg>", "href attribute at lines: 2\n"},
        // A space after ';' makes an unknown declaration name, so the whole style is unsupported.
        {"<svg>\n<rect style='fill:#00ff00; stroke:none'/></svg>", "style attribute at lines: 2\n"},
        // An attribute is reported at its own line, not its element's.
        {"<svg>\n<rect\n  width='1'\n  foo='2'/></svg>", "foo attribute at lines: 4\n"},
        // Windows line ends count once.
        {"<svg>\r\n\r\n<linearGradient/></svg>", "linearGradient element at lines: 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        const std::string report = ReportOf(c.svg);
        EXPECT_NE(report.find(HEADER_END + c.expectedLine), std::string::npos) << report;
    }
}

TEST(UnsupportedFeaturesTest, LongLineListsAreCutAfterSeven) {
    std::string svg = "<svg><rect foo='1'/>";
    for (int line = 2; line <= 8; ++line) svg += "\n<rect foo='1'/>";
    svg += "</svg>";
    EXPECT_NE(ReportOf(svg).find("foo attribute at lines: 1, 2, 3, 4, 5, 6, 7 and 1 more lines.\n\n"),
              std::string::npos);
}

TEST(UnsupportedFeaturesTest, OnlyTheFirstFeaturesAreListed) {
    const std::string svg = "<svg><rect a1='' a2='' a3='' a4='' a5='' a6=''/></svg>";
    const std::string report = ReportOf(svg);
    EXPECT_NE(report.find("a5 attribute at lines: 1\n\nShowing only first 5 warnings...\n"), std::string::npos)
        << report;
    EXPECT_EQ(report.find("a6"), std::string::npos);

    EXPECT_NE(ReportOf(svg, LogLevel::ERRORS_AND_WARNINGS, 6).find("a6 attribute at lines: 1\n\n"), std::string::npos);
    // A limit of 0 drops the whole report, its header included.
    EXPECT_EQ(ReportOf(svg, LogLevel::ERRORS_AND_WARNINGS, 0), "");
}

TEST(UnsupportedFeaturesTest, NothingIsRecordedBelowWarningLevel) {
    const std::string svg = "<svg><text/><rect foo='1'/></svg>";
    EXPECT_EQ(ReportOf(svg, LogLevel::CRITICALS), "");
    EXPECT_EQ(ReportOf(svg, LogLevel::ERRORS), "");
    EXPECT_NE(ReportOf(svg, LogLevel::ERRORS_WARNINGS_AND_INFO), "");
}

TEST(UnsupportedFeaturesTest, AFailedImportMakesNoReportButKeepsTheRecord) {
    ScopedImportLogLevel settings(LogLevel::ERRORS_AND_WARNINGS);
    // The repeated id makes the import throw after the text element has been recorded.
    MeshformImporter importer("<svg><text/><rect id='a'/><rect id='a'/></svg>", "");
    EXPECT_THROW(importer.Import(), ImportException);
    EXPECT_EQ(importer.errors, "");
    // ASSERT stops here if there is no record, since the next line dereferences it.
    ASSERT_TRUE(importer.unsupportedElements);
    EXPECT_EQ(importer.unsupportedElements->front().first, "text element");
}

}  // namespace
