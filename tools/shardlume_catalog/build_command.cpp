/*
 * Runs the build command: reads the arguments, checks source and target, builds into a work folder
 * and then renames that to the target. Bad arguments or an unsuitable folder give EXIT_USAGE
 * before anything is written, while an exception during the build or the swap gives EXIT_FAILED.
 */
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "catalogue_builder.h"
#include "commands.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fprintf(stderr, "usage: shardlume-catalog build SRC -o OUT [--base URL]\n");
    return EXIT_USAGE;
}

}  // namespace

int RunBuild(const std::vector<std::string>& arguments) {
    std::string source, output, base;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // An option in last place has no value, matches neither option branch and ends in Usage,
        // as does a second source. A repeated option keeps its last value.
        if ((a == "-o" || a == "--output") && i + 1 < arguments.size()) {
            output = arguments[++i];
        } else if (a == "--base" && i + 1 < arguments.size()) {
            base = arguments[++i];
        } else if (source.empty() && !a.starts_with("-")) {
            source = a;
        } else {
            return Usage();
        }
    }
    if (source.empty() || output.empty()) return Usage();
    if (!fs::is_directory(source)) {
        std::fprintf(stderr, "shardlume-catalog: %s is not a folder\n", source.c_str());
        return EXIT_USAGE;
    }
    // Built beside OUT and swapped in whole, so a failed build leaves the last catalogue as it was;
    // a folder that is not a catalogue is never replaced.
    const fs::path out = fs::absolute(output).lexically_normal();
    if (fs::exists(out) && !fs::is_empty(out) && !fs::exists(out / "categories.json")) {
        std::fprintf(stderr, "shardlume-catalog: %s is not empty and holds no catalogue; not replacing it\n",
                     output.c_str());
        return EXIT_USAGE;
    }
    const fs::path work = out.parent_path() / (out.filename().string() + ".building");
    std::error_code ignored;
    // Clears what an interrupted run left, or its stale files would be swapped in with the new
    // ones.
    fs::remove_all(work, ignored);
    try {
        fs::create_directories(work);
        CatalogueBuild::Builder(source, work, base).Run();
        // Only reached once Run has returned without an error. The old folder must go first, since
        // a rename does not replace a folder that has files in it.
        fs::remove_all(out, ignored);
        fs::rename(work, out);
    } catch (const std::exception& e) {
        fs::remove_all(work, ignored);
        std::fprintf(stderr, "shardlume-catalog: %s\n", e.what());
        return EXIT_FAILED;
    }
    std::printf("%s: catalogue built\n", output.c_str());
    return EXIT_DONE;
}
