#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

// Reading the game's UI dumps (`--dump-ui`, a script's shots) in end-to-end tests.

// The first element in draw order whose name path ends with `suffix`; none when there is no such.
inline const nlohmann::json* DumpElement(const nlohmann::json& dump, const std::string& suffix) {
    for (const auto& e : dump["elements"])
        if (const std::string path = e.value("path", "");
            path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return &e;
    return nullptr;
}

// A dump written by a shot; none (a shot the run never got to) has no elements.
inline nlohmann::json ReadUiDump(const std::filesystem::path& path) {
    std::ifstream in(path);
    nlohmann::json dump = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    return dump.is_object() && dump.contains("elements") ? dump : nlohmann::json{{"elements", nlohmann::json::array()}};
}
