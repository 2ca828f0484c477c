/*
 * Picks a command by the first argument, hands it the remaining ones and returns its result as the
 * exit code. A missing or unknown command prints the usage text.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
    // Skips the program name and the command. With argc 1 both ends are argv + 1, so the list is
    // empty.
    const std::vector<std::string> arguments(argv + (argc > 1 ? 2 : 1), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "lowpoly") return RunLowPoly(arguments);
    if (command == "build") return RunBuild(arguments);
    if (command == "scene") return RunScene(arguments);
    if (command == "compose") return RunCompose(arguments);
    if (command == "sheet") return RunSheet(arguments);
    std::fprintf(stderr,
                 "usage: shardlume-catalog lowpoly IMAGE.png|jpg -o OUT.svg [--triangles N] [--seed S]\n"
                 "       shardlume-catalog build SRC -o OUT [--base URL]\n"
                 "       shardlume-catalog scene NAME -o OUT.png [--width W] [--height H] [--seed S]\n"
                 "       shardlume-catalog compose SCENE.json|SCENES -o OUT.svg|FOLDER --art DIR [--flat OUT.png]\n"
                 "       shardlume-catalog sheet CATALOGUE -o OUT.png [--cell PIXELS] [--columns N]\n");
    return EXIT_USAGE;
}
