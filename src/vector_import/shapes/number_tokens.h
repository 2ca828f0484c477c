#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Meshform {

// How point lists and path data cut their text into numbers.
struct NumberTokenRules {
    // "0.5.5" gives 0.5 and .5 (path data); otherwise such a token is simply not a number.
    bool splitRepeatedDots = false;
};

// Splits at white space and commas after putting a separator before every '-' (except an exponent's)
// and puts the pieces in `tokens` (cleared first, so a caller can reuse it); empty pieces are dropped.
// One pass over the text.
void TokenizeNumbers(std::string_view text, const NumberTokenRules& rules, std::vector<std::string_view>& tokens);

// A value short enough to quote in a message.
std::string Abbreviate(std::string_view value);

}  // namespace Meshform
