/*
 * Recognises the two progress switches, runs the matching transfer and turns its result into a
 * printed line and an exit status.
 */
#include "app/progress_flags.h"

#include <cstdio>

#include "game/services/progress_transfer.h"

std::optional<int> RunProgressFlags(const std::vector<std::string>& arguments) {
    const bool exporting = !arguments.empty() && arguments[0] == "--export";
    // An empty list or another first word is left to the caller, before the number of arguments is
    // judged.
    if (!exporting && (arguments.empty() || arguments[0] != "--import")) return std::nullopt;
    if (arguments.size() != 2 || arguments[1].empty()) {
        std::fprintf(stderr, "shardlume: usage: shardlume --export FILE | --import FILE\n");
        return 2;
    }
    const ProgressTransfer::Result result =
        exporting ? ProgressTransfer::ExportTo(arguments[1]) : ProgressTransfer::ImportFrom(arguments[1]);
    std::fprintf(result.ok ? stdout : stderr, "%s\n", result.message.c_str());
    return result.ok ? 0 : 1;
}
