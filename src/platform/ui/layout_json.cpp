/*
 * Turns layout names into paths and serves their parsed JSON from one shared cache keyed by path,
 * with the file's modification time deciding whether an entry still holds.
 */
#include "platform/ui/layout_json.h"

#include <filesystem>
#include <map>

#include "platform/core/file_system.h"
#include "platform/ui/layout_file.h"

using nlohmann::json;

namespace {

struct FileCache {
    std::filesystem::file_time_type stamp;
    json doc;
};
std::map<std::string, FileCache>& Cache() {
    static std::map<std::string, FileCache> cache;
    return cache;
}

}  // namespace

namespace LayoutJson {

const json& LoadJson(const std::string& file) {
    const std::string path = UiLayout::PathOf(file);
    std::error_code ec;
    // The time is read on every call, even for a cached file, so a file that has been deleted
    // gives an error rather than its old content.
    const auto stamp = std::filesystem::last_write_time(path, ec);
    if (ec) throw LayoutError("", "cannot read the file (" + ec.message() + ")");
    auto& cache = Cache();
    if (auto found = cache.find(path); found != cache.end() && found->second.stamp == stamp) return found->second.doc;
    std::string text;
    try {
        text = FileSystem::ReadAllText(path);
    } catch (const std::exception& e) {
        throw LayoutError("", e.what());
    }
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        throw LayoutError("", std::string("not valid JSON: ") + e.what());
    }
    // The returned reference points into the map: loading other files leaves it valid, but
    // reloading this path overwrites the document and ClearCache destroys it.
    return (cache[path] = FileCache{stamp, std::move(doc)}).doc;
}

}  // namespace LayoutJson

std::string UiLayout::PathOf(const std::string& file) {
    if (!file.empty() && file[0] == '/') return file;
    return FileSystem::AssetsFolder() + "/ui/" + file;
}

void UiLayout::ClearCache() { Cache().clear(); }
