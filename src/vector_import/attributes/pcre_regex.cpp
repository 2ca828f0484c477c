// Wraps PCRE2 so that callers deal only in group offsets and ImportException. The constructor
// compiles the pattern once, Search runs it from a given offset and copies the groups out, and
// FindAll repeats Search along the subject. The width macro must precede pcre2.h, which chooses
// its 8-bit functions by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "vector_import/attributes/pcre_regex.h"

#include <pcre2.h>

#include "vector_import/reader/import_error.h"

namespace Meshform {

namespace {

std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return reinterpret_cast<const char*>(buffer);
}

// Sized from the pattern, so there is room for all its groups. The destructor frees the block on
// each way out of Search, the throwing ones included.
struct MatchData {
    explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};

}  // namespace

PcreRegex::PcreRegex(std::string_view pattern, bool caseless) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), caseless ? PCRE2_CASELESS : 0,
                         &error, &offset, nullptr);
    if (!code) {
        throw ImportException("Bad regular expression " + std::string(pattern) + ": " + ErrorText(error));
    }
}

PcreRegex::~PcreRegex() { pcre2_code_free(static_cast<pcre2_code*>(code)); }

bool PcreRegex::Search(std::string_view subject, size_t start, std::vector<Group>& groups) const {
    auto* compiled = static_cast<pcre2_code*>(code);
    MatchData match(compiled);
    if (!match.data) throw ImportException("Out of memory for a regular expression match");
    // Passes the whole subject with an offset rather than a cut-off tail, so the group offsets
    // count from the subject's beginning.
    const int rc = pcre2_match(compiled, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0,
                               match.data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) throw ImportException("Regular expression match failed: " + ErrorText(rc));

    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match.data);
    const uint32_t count = pcre2_get_ovector_count(match.data);
    groups.assign(count, Group{});
    for (uint32_t i = 0; i < count; ++i) {
        // A group that took no part in the match keeps its zero offsets and matched = false.
        if (ovector[2 * i] != PCRE2_UNSET) {
            groups[i] = Group{ovector[2 * i], ovector[2 * i + 1], true};
        }
    }
    return true;
}

std::vector<std::vector<PcreRegex::Group>> PcreRegex::FindAll(std::string_view subject) const {
    std::vector<std::vector<Group>> all;
    std::vector<Group> groups;
    size_t start = 0;
    // The "<=" admits an empty match at the very end: "a*" on "ba" matches at 0 (empty), 1 to 2,
    // and 2 (empty), then start becomes 3 and the loop stops.
    while (start <= subject.size() && Search(subject, start, groups)) {
        const size_t end = groups[0].end;
        all.push_back(groups);
        // An empty match must still move on, or the loop would never end.
        start = end > groups[0].begin ? end : end + 1;
    }
    return all;
}

}  // namespace Meshform
