// shardlume-svg: tools for picture makers, one sub-command each.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"

namespace {

// Written by hand, apart from the dispatch in main: a new sub-command has to be added in both
// places.
void PrintUsage() {
    std::fprintf(stderr,
                 "usage: shardlume-svg COMMAND ...\n"
                 "  check FILE.svg                        build the picture as the game does: why it would not load,\n"
                 "                                        and warnings of what the import leaves out\n"
                 "  inspect FILE.svg [--json]             pieces, vertices and bounds (--json: every piece)\n"
                 "  render FILE.svg -o OUT.png [--width W] draw the solved picture, flat\n"
                 "  digest FILE.svg ...                   one fingerprint of all import results per file\n"
                 "exit status: 0 imported, 1 import failed, 2 usage error or unreadable file\n");
}

}  // namespace

// Picks the sub-command by its first argument and returns that command's status as the exit status
// of the program.
int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage();
        return EXIT_USAGE;
    }
    const std::string command = argv[1];
    // Needs the argc test above: with argc of 2 both pointers are equal and the list is empty,
    // leaving each command to judge its own arguments.
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    if (command == "check") return RunCheck(arguments);
    if (command == "inspect") return RunInspect(arguments);
    if (command == "render") return RunRender(arguments);
    if (command == "digest") return RunDigest(arguments);
    // Asking for help counts as success, whereas a missing or unknown command prints the same text
    // and returns EXIT_USAGE.
    if (command == "-h" || command == "--help" || command == "help") {
        PrintUsage();
        return EXIT_IMPORT_OK;
    }
    std::fprintf(stderr, "shardlume-svg: unknown command '%s'\n", command.c_str());
    PrintUsage();
    return EXIT_USAGE;
}
