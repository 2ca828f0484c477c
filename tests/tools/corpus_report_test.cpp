/*
 * Fills a folder with small SVG files, runs the corpus script over it through bash in two modes,
 * and searches the printed report for the expected lines in order. Both modes are held to the same
 * list, so the grouping and the final tally may not depend on which command the script uses
 * underneath.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_tool.h"
#include "temp_folder.h"

namespace {

// tools/corpus.sh over a local folder of pictures: the tally, and the refusals grouped by reason
// whatever the values, ids, elements and line numbers of each picture.
TEST(CorpusReportTest, RefusalsAreCountedByReason) {
    TempFolder folder;
    struct Picture {
        const char* file;
        std::string svg;
    };
    const Picture pictures[] = {
        {"fine.svg", "<svg><rect width='2' height='2'/></svg>"},
        {"also-fine.svg", "<svg><polygon points='0,0 5,0 0,5'/></svg>"},
        {"same-id-a.svg", "<svg><rect id='a' width='1' height='1'/><rect id='a'/></svg>"},
        {"same-id-b.svg", "<svg>\n\n<circle id='sun' r='1'/>\n<path id='sun' d='M0 0h1v1z'/></svg>"},
        {"same-id-c.svg", "<svg><g id='layer-1'/><g id='layer-1'/></svg>"},
        {"empty-id.svg", "<svg><rect id='' width='1' height='1'/></svg>"},
        {"flat-a.svg", "<svg><polygon points='0,0 1,0'/></svg>"},
        {"flat-b.svg", "<svg width='24' height='24'/>"},
        {"loop-a.svg", "<svg><defs><g id='x'><use xlink:href='#x'/></g></defs><use xlink:href='#x'/></svg>"},
        {"bad-opacity-a.svg", "<svg><rect opacity='half'/></svg>"},
        {"bad-opacity-b.svg", "<svg><rect opacity='" + std::string(500, '9') + "%'/></svg>"},
        {"bad-path.svg", "<svg><path d='M0 0 L5'/></svg>"},
        {"bad-path-too.svg", "<svg><path d='M0 0 L5 5 7'/></svg>"},
    };
    std::filesystem::create_directory(folder.path / "pictures");
    for (const Picture& p : pictures) folder.Write("pictures/" + std::string(p.file), p.svg);
    const std::string script = std::string(PROJECT_SOURCE) + "/tools/corpus.sh";
    const std::string pictureFolder = Quote((folder.path / "pictures").string());
    // Larger counts come first, and equal counts are in alphabetical order of their text. The
    // counts 3 + 2 + 2 + 2 + 1 + 1 add up to the 11 refusals in the last line.
    const std::vector<std::string> expected = {
        "corpus: refusals by reason:\n",
        "  3  import failed: Failed to parse Core attribute id with value ...: the ... at line N has the same id as "
        "an earlier ...\n",
        "  2  build failed: Less than N vertices were produced when triangulating the document. A mesh cannot be "
        "created.\n",
        "  2  import failed: Failed to parse Path attribute d with value ...: command L takes numbers in groups of N, "
        "got N\n",
        "  2  import failed: Failed to parse Presentation Attribute opacity with value ...\n",
        "  1  import failed: Failed to parse Core attribute id with value ...: the ... at line N has an empty id\n",
        "  1  import failed: The use element refers to itself. Document may be malformed.\n",
        "corpus: 2 imported, 11 refused with a message, 0 faults\n",
    };
    // The empty mode leaves only an extra space in the command, which the shell ignores.
    for (const std::string& mode : {std::string(), "--digest " + Quote((folder.path / "digests.txt").string())}) {
        SCOPED_TRACE(mode.empty() ? "inspect" : "digest");
        const RunResult run =
            RunTool("bash", Quote(script) + " " + Quote(SHARDLUME_SVG_PATH) + " " + mode + " " + pictureFolder);
        // Refused pictures are a normal result for the script: eleven of them still give status 0.
        EXPECT_EQ(run.status, 0) << run.output;
        size_t at = 0;
        for (const std::string& line : expected) {
            const size_t found = run.output.find(line, at);
            EXPECT_NE(found, std::string::npos) << "missing, or out of order: \"" << line << "\" in:\n" << run.output;
            // Moving past the match forces the next line to come later. After a miss the position
            // stays put, so one missing line does not make the rest fail too.
            if (found != std::string::npos) at = found + line.size();
        }
    }
}

}  // namespace
