#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 1 ? 2 : 1), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "lowpoly") return RunLowPoly(arguments);
    if (command == "build") return RunBuild(arguments);
    if (command == "scene") return RunScene(arguments);
    std::fprintf(stderr,
                 "usage: shardlume-catalog lowpoly IMAGE.png|jpg -o OUT.svg [--triangles N] [--seed S]\n"
                 "       shardlume-catalog build SRC -o OUT [--base URL]\n"
                 "       shardlume-catalog scene NAME -o OUT.png [--width W] [--height H] [--seed S]\n");
    return EXIT_USAGE;
}
