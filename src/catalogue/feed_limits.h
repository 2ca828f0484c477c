#pragma once

#include <cstddef>
#include <stdexcept>

// Text that is not valid JSON for the record asked for.
class RecordFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How much of a feed the reader keeps. A record costs far more memory than its text (`{}` is three
// bytes, a picture record some hundreds) and a server may send any number of them, so every list
// keeps its first entries up to what a screen of the game can use, and a text field its first
// bytes; an address cut short would lead elsewhere, so a longer one is left out. What is cut is
// logged. The store's own lists (the finished pictures, the cache stamps) are never cut.
struct FeedLimits {
    static constexpr size_t MAX_PICTURES = 10000;  // one list: the daily pictures of 27 years
    static constexpr size_t MAX_CATEGORIES = 256;  // buttons of the category bar
    static constexpr size_t MAX_PAGES = 64;        // cards of the top-page carousel, news entries
    static constexpr size_t MAX_PLACEMENTS = 64;   // ad placements, sample ad networks
    static constexpr size_t MAX_CATEGORY_IDS = 64;
    static constexpr size_t MAX_TEXT_BYTES = 4096;
};
