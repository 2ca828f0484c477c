#include <cstdio>

#include "commands.h"
#include "vector_import/mesh/import_digest.h"

// One line per file: "HASH built|failed PIECES PATH". Two runs of the same pictures through two
// builds of the import give the same lines exactly when the builds hand out the same results.
int RunDigest(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        std::fprintf(stderr, "usage: shardlume-svg digest FILE.svg ...\n");
        return EXIT_USAGE;
    }
    int status = EXIT_IMPORT_OK;
    for (const std::string& path : arguments) {
        std::string svg, reason;
        if (!ReadWholeFile(path, svg, reason)) {
            std::fprintf(stderr, "shardlume-svg: cannot read %s: %s\n", path.c_str(), reason.c_str());
            status = EXIT_USAGE;
            continue;
        }
        const Meshform::ImportDigest digest = Meshform::DigestImport(svg);
        std::printf("%s %s\n", digest.Line().c_str(), path.c_str());
        if (!digest.built && status == EXIT_IMPORT_OK) status = EXIT_IMPORT_FAILED;
    }
    return status;
}
