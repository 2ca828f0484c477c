#pragma once

#include <string>
#include <vector>

// Exit statuses shared by every sub-command.
constexpr int EXIT_IMPORT_OK = 0;
constexpr int EXIT_IMPORT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// Reads a whole file; false (with the reason) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& contents, std::string& reason);

int RunCheck(const std::vector<std::string>& arguments);
