// Link text in, bonus claims out: whatever a link holds, a claim's list address is one file of the
// bonus folder, and the claimed-id file reads back to what was written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/services/deeplink_parser.h"

namespace {

constexpr const char* FOLDER = "https://cdn.example.org/bonus/";

void CheckAddress(const BonusClaim& claim) {
    const std::string address = DeeplinkParser::BonusListAddress(FOLDER, claim.name);
    if (address.empty()) return;
    const std::string file = address.substr(std::string(FOLDER).size());
    if (address.rfind(FOLDER, 0) != 0 || file.size() <= 5 || file.substr(file.size() - 5) != ".json") __builtin_trap();
    // Nothing a server could read as a separator, a query, a fragment or a dot segment.
    for (const char c : file.substr(0, file.size() - 5)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '%';
        if (!plain) __builtin_trap();
    }
    const std::string stem = file.substr(0, file.size() - 5);
    if (stem == "." || stem == "..") __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto claim = DeeplinkParser::ParseSchemeLink(text, "shardlume")) {
        if (claim->name.empty()) __builtin_trap();
        CheckAddress(*claim);
    }
    if (const auto claim = DeeplinkParser::ParseWebLink(text)) {
        if (claim->name.empty()) __builtin_trap();
        CheckAddress(*claim);
    }
    const std::vector<int32_t> ids = DeeplinkParser::ParseClaimIds(text);
    if (DeeplinkParser::ParseClaimIds(DeeplinkParser::JoinClaimIds(ids)) != ids) __builtin_trap();
    int32_t id = 0;
    if (DeeplinkParser::ParseInt32(text, id)) {
        int32_t again = 0;
        if (!DeeplinkParser::ParseInt32(std::to_string(id), again) || again != id) __builtin_trap();
    }
    return 0;
}
