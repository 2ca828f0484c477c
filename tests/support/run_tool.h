#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

// For an `env` line that starts the game under the sanitizers: what D-Bus (through SDL) keeps until
// exit is no leak of ours. ctest's environment does not reach tests found by discovery whole.
constexpr const char* GAME_ASAN = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1";

struct RunResult {
    int status = -1;
    std::string output;
};

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a real executable through the shell; `streams` picks what is captured ("2>&1": both).
inline RunResult RunTool(const std::string& executable, const std::string& arguments,
                         const std::string& streams = "2>&1") {
    RunResult result;
    const std::string command = Quote(executable) + " " + arguments + " " + streams;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}
