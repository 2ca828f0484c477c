#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Meshform {

// A compiled PCRE2 pattern (8-bit, no UTF). PCRE2 keeps its backtracking on the heap, so long
// input cannot overflow the stack the way std::regex does.
class PcreRegex {
public:
    struct Group {
        size_t begin = 0;
        size_t end = 0;
        bool matched = false;
        std::string_view Text(std::string_view subject) const { return subject.substr(begin, end - begin); }
    };

    PcreRegex(std::string_view pattern, bool caseless);
    ~PcreRegex();
    PcreRegex(const PcreRegex&) = delete;
    PcreRegex& operator=(const PcreRegex&) = delete;

    // First match at or after `start`; groups[0] is the whole match. False when there is none.
    bool Search(std::string_view subject, size_t start, std::vector<Group>& groups) const;

    // Every match, left to right (each search starts where the previous match ended).
    std::vector<std::vector<Group>> FindAll(std::string_view subject) const;

private:
    void* code = nullptr;
};

}  // namespace Meshform
