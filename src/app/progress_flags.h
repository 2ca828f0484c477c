#pragma once

#include <optional>
#include <string>
#include <vector>

// `shardlume --export FILE` and `--import FILE`: the player's progress to a file and back, with no
// window. The exit status when the command line is one of them (0 done, 1 refused or failed, 2 a bad
// command line), none otherwise.
std::optional<int> RunProgressFlags(const std::vector<std::string>& arguments);
