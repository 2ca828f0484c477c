#include "vector_import/shapes/number_tokens.h"

#include "vector_import/attributes/import_utilities.h"

namespace Meshform {

namespace {

struct SeparatorTable {
    bool separator[256] = {};
    constexpr SeparatorTable() {
        separator[static_cast<unsigned char>(',')] = true;
        for (char w : ImportUtilities::wps) separator[static_cast<unsigned char>(w)] = true;
    }
};

constexpr SeparatorTable SEPARATORS;

bool IsSeparator(char c) { return SEPARATORS.separator[static_cast<unsigned char>(c)]; }

void Emit(std::string_view token, const NumberTokenRules& rules, std::vector<std::string_view>& out) {
    if (token.empty()) return;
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

void TokenizeNumbers(std::string_view text, const NumberTokenRules& rules, std::vector<std::string_view>& tokens) {
    tokens.clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsSeparator(c)) {
            Emit(text.substr(start, i - start), rules, tokens);
            start = i + 1;
        } else if (c == '-' && !(i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E'))) {
            // A minus starts a new number, unless it is an exponent's sign.
            Emit(text.substr(start, i - start), rules, tokens);
            start = i;
        }
    }
    Emit(text.substr(start), rules, tokens);
}

std::string Abbreviate(std::string_view value) {
    constexpr size_t LIMIT = 80;
    if (value.size() <= LIMIT) return std::string(value);
    return std::string(value.substr(0, LIMIT)) + "... (" + std::to_string(value.size()) + " characters)";
}

}  // namespace Meshform
