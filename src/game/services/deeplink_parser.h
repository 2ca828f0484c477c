#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a bonus link asks for: the bonus list to download and the id that claims it once.
struct BonusClaim {
    std::string name;
    int32_t id = 0;
};

// The text side of bonus links, apart from the handler so that it can be fuzzed on its own.
namespace DeeplinkParser {

// A decimal 32-bit integer, with an optional leading sign and white space around it.
bool ParseInt32(std::string_view text, int32_t& value);

// `scheme`://NAME?id=N (the first "id" counts). None for anything without a usable name or id.
std::optional<BonusClaim> ParseSchemeLink(std::string_view link, std::string_view scheme);
// PREFIX...?bonus=NAME&id=N (the last of each counts; at least two parameters).
std::optional<BonusClaim> ParseWebLink(std::string_view link);

// The claimed-id file's text: ids split at ",", pieces that are not numbers skipped.
std::vector<int32_t> ParseClaimIds(std::string_view text);
std::string JoinClaimIds(const std::vector<int32_t>& ids);

// Where the list NAME lies under `base` (an absolute address): the name percent-encoded as one
// path segment, so that it cannot climb out of the folder or start a query, then ".json". Empty
// when the name names no file there ("", ".", "..", or a name with a "/" or "\\").
std::string BonusListAddress(const std::string& base, const std::string& name);

}  // namespace DeeplinkParser
