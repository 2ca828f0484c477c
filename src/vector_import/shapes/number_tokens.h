#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vector_import/attributes/import_utilities.h"

namespace Meshform {

// How point lists and path data cut their text into numbers.
struct NumberTokenRules {
    // "0.5.5" gives 0.5 and .5 (path data); otherwise such a token is simply not a number.
    bool splitRepeatedDots = false;
};

// The white space of ImportUtilities::wps, and the comma.
inline bool IsNumberSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Calls take(token) for every token of `text`, in order, in one pass: the text is split at separators
// after putting one before every '-' (except an exponent's); empty pieces are dropped. Stops with
// false as soon as take gives false.
template <typename Take>
bool ForEachNumberToken(std::string_view text, Take&& take) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsNumberSeparator(c)) {
            if (i > start && !take(text.substr(start, i - start))) return false;
            start = i + 1;
        } else if (c == '-' && !(i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E'))) {
            // A minus starts a new number, unless it is an exponent's sign.
            if (i > start && !take(text.substr(start, i - start))) return false;
            start = i;
        }
    }
    return start == text.size() || take(text.substr(start));
}

// The tokens of ForEachNumberToken (with `rules` applied) in `tokens`, which is cleared first so that
// a caller can reuse it.
void TokenizeNumbers(std::string_view text, const NumberTokenRules& rules, std::vector<std::string_view>& tokens);

// ImportUtilities::ParseNumber of one token, the common short decimals read without its trimming
// (a token holds no separator, so both give the same number).
inline std::optional<float> ParseNumberToken(std::string_view token) {
    float value = 0.0f;
    if (ImportUtilities::ParseShortDecimal(token, value)) return value;
    return ImportUtilities::ParseNumber(token);
}

// A value short enough to quote in a message.
std::string Abbreviate(std::string_view value);

}  // namespace Meshform
