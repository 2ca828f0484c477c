/*
 * Gathers the tokens of ForEachNumberToken into a reusable list, cutting them again at repeated
 * dots when the rules ask for it, and shortens long values for messages.
 */
#include "vector_import/shapes/number_tokens.h"

namespace Meshform {

namespace {

void Emit(std::string_view token, const NumberTokenRules& rules, std::vector<std::string_view>& out) {
    if (!rules.splitRepeatedDots) {
        out.push_back(token);
        return;
    }
    // Cut before every '.' after the first.
    const size_t firstDot = token.find('.');
    if (firstDot == std::string_view::npos) {
        out.push_back(token);
        return;
    }
    size_t start = 0;
    for (size_t dot = token.find('.', firstDot + 1); dot != std::string_view::npos; dot = token.find('.', dot + 1)) {
        out.push_back(token.substr(start, dot - start));
        start = dot;
    }
    out.push_back(token.substr(start));
}

}  // namespace

// The tokens are views into `text`, so they are valid only while its characters live.
void TokenizeNumbers(std::string_view text, const NumberTokenRules& rules, std::vector<std::string_view>& tokens) {
    tokens.clear();
    ForEachNumberToken(text, [&](std::string_view token) {
        Emit(token, rules, tokens);
        return true;
    });
}

std::string Abbreviate(std::string_view value) {
    constexpr size_t LIMIT = 80;
    if (value.size() <= LIMIT) return std::string(value);
    return std::string(value.substr(0, LIMIT)) + "... (" + std::to_string(value.size()) + " characters)";
}

}  // namespace Meshform
