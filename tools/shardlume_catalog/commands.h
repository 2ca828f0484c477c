#pragma once

#include <string>
#include <vector>

constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;  // the input cannot be turned or built; the message says why
constexpr int EXIT_USAGE = 2;

int RunLowPoly(const std::vector<std::string>& arguments);
int RunBuild(const std::vector<std::string>& arguments);
int RunScene(const std::vector<std::string>& arguments);
int RunCompose(const std::vector<std::string>& arguments);
int RunSheet(const std::vector<std::string>& arguments);
