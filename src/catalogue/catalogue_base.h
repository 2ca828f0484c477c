#pragma once

#include <string>

// Where the catalogue's feeds are served from: the demo catalogue in the assets unless the player
// (`--catalogue BASE`, SHARDLUME_CATALOGUE) names another copy. Feed names and bonus lists are read
// against it, so one setting moves the whole catalogue.
class CatalogueBase {
public:
    // An absolute address ending in '/'.
    static std::string Get();
    // http://, https:// or file:// addresses, or a local folder; false with a reason for anything else.
    static bool Set(const std::string& base, std::string& error);
    // Back to the demo catalogue.
    static void Reset();
    // `feed` (relative, or absolute) read against the base.
    static std::string Address(const std::string& feed);
    // Served from this device's files: its records may point at local files.
    static bool IsLocal();

private:
    static inline std::string base;
};
