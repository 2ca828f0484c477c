/*
 * Turns link text into a name and id, the claimed-id file's text into numbers and back, and a
 * bonus name into a download address. Both link parsers cut the query at the first "?", split it
 * at "&" and "=", and leave the final check to one shared helper. The pieces are views into the
 * caller's text, so they hold only while that text lives. Names are taken as written in the link,
 * with no percent-decoding.
 */
#include "game/services/deeplink_parser.h"

#include <limits>

#include "platform/net/url.h"

namespace DeeplinkParser {

namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed; unlike
// std::isspace, the answer does not depend on the locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Every piece, empty ones included, as a plain split keeps them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    // "a,,b" gives "a", "" and "b", and empty text gives one empty piece, so the result is never
    // an empty vector.
    std::vector<std::string_view> pieces;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// One left-to-right pass: what a removal joins together is not looked at again.
std::string RemoveAll(std::string_view text, std::string_view what) {
    // Removing "ab" from "aabb" leaves "ab", since the pass has already moved on. An empty `what`
    // would be found at every position without advancing, so it is treated as not found and the
    // text comes back whole.
    std::string out;
    for (size_t at = 0;;) {
        const size_t found = what.empty() ? std::string_view::npos : text.find(what, at);
        if (found == std::string_view::npos) return out.append(text.substr(at));
        out.append(text.substr(at, found - at));
        at = found + what.size();
    }
}

std::optional<BonusClaim> Claim(std::string name, std::string_view idText) {
    BonusClaim claim;
    if (name.empty() || idText.empty() || !ParseInt32(idText, claim.id)) return std::nullopt;
    claim.name = std::move(name);
    return claim;
}

}  // namespace

// `value` is written only on success; a sign with no digits after it fails.
bool ParseInt32(std::string_view text, int32_t& value) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    // Gathered as a negative number, which reaches one further than a positive one.
    int64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        // The range test after each digit keeps n far from the 64-bit limits however long the text
        // is. "-2147483648" reaches exactly the minimum and passes; the same digits without the
        // minus are refused after the loop.
        n = n * 10 - (c - '0');
        if (n < std::numeric_limits<int32_t>::min()) return false;
    }
    if (!negative && n == std::numeric_limits<int32_t>::min()) return false;
    value = static_cast<int32_t>(negative ? n : -n);
    return true;
}

std::optional<BonusClaim> ParseSchemeLink(std::string_view link, std::string_view scheme) {
    const size_t question = link.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    std::string_view idText;
    for (const std::string_view piece : Split(Trim(link.substr(question + 1)), '&')) {
        const std::vector<std::string_view> parts = Split(piece, '=');
        // Exactly two parts are required, so "id=1=2" is passed over. For the query "id=12&id=13"
        // the loop stops at 12.
        if (parts.size() == 2 && parts[0] == "id") {
            idText = parts[1];
            break;
        }
    }
    return Claim(RemoveAll(link.substr(0, question), std::string(scheme) + "://"), idText);
}

std::optional<BonusClaim> ParseWebLink(std::string_view link) {
    const size_t question = link.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    const std::vector<std::string_view> pieces = Split(Trim(link.substr(question + 1)), '&');
    // Both parameters are needed, so a query without "&" cannot be complete.
    if (pieces.size() < 2) return std::nullopt;
    std::string_view name, idText;
    for (const std::string_view piece : pieces) {
        const std::vector<std::string_view> parts = Split(piece, '=');
        if (parts.size() != 2) continue;
        // There is no break, so a later value replaces an earlier one: "bonus=spring&id=12&id=13"
        // gives "spring" and 13.
        if (parts[0] == "bonus") name = parts[1];
        if (parts[0] == "id") idText = parts[1];
    }
    return Claim(std::string(name), idText);
}

std::vector<int32_t> ParseClaimIds(std::string_view text) {
    std::vector<int32_t> ids;
    for (const std::string_view piece : Split(text, ',')) {
        int32_t id = 0;
        // "3,x,7," gives {3, 7}: the bad piece and the empty last one are skipped, while order and
        // duplicates are kept.
        if (ParseInt32(piece, id)) ids.push_back(id);
    }
    return ids;
}

std::string JoinClaimIds(const std::vector<int32_t>& ids) {
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(ids[i]);
    }
    return text;
}

std::string BonusListAddress(const std::string& base, const std::string& name) {
    // Encoded, a separator is still one to the many servers that decode a path before they look it
    // up ("a%2F..%2F..%2Fx" is "../x" there): such names are refused.
    if (name.find_first_of("/\\") != std::string::npos) return "";
    const std::string segment = Url::EncodeSegment(name);
    if (segment.empty() || base.empty()) return "";
    // The slash is added only when `base` lacks one, so both forms of the folder give the same
    // address.
    return base + (base.back() == '/' ? "" : "/") + segment + ".json";
}

}  // namespace DeeplinkParser
