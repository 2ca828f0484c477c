#pragma once

#include <string>

// A try-out screen for the picture list, its packs and the top-page pager before the main menu
// exists: one category's list feed (a GameDataList as JSON) from a file or an address.
struct ListFeedScreen {
    // Beside the menu (0), the game (1), the tutorial (2) and the settings (3).
    static constexpr int INDEX = 4;
    // A path or an http://, https:// or file:// address.
    static inline std::string feed;
    static bool Build(std::string& error);
    // The address the feed is fetched from: other schemes are refused (empty), a plain path
    // becomes a file address with its characters escaped, so that no part of it reads as syntax.
    static std::string FeedAddress(const std::string& feed);
};
