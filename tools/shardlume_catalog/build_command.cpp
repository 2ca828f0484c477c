#include "commands.h"
int RunBuild(const std::vector<std::string>&) { return EXIT_USAGE; }
