/*
 * Helpers shared by the build steps; failures to read or write a file and unusable names become a
 * BuildError that says where.
 */
#include "build_support.h"

#include <cctype>
#include <fstream>

#include "platform/core/file_system.h"

namespace fs = std::filesystem;

namespace CatalogueBuild {

std::string ReadFile(const fs::path& path) {
    try {
        return FileSystem::ReadAllText(path.string());
    } catch (const FileError& e) {
        throw BuildError(path.string() + ": cannot be read (" + e.what() + ")");
    }
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Checked after close, because buffered text may reach the disk only then and a full disk
    // would show up no earlier.
    if (!out) throw BuildError(path.string() + ": cannot be written");
}

std::string PlainName(const std::string& name, const std::string& where) {
    std::string lower;
    for (char c : name) {
        // The cast matters: tolower on a negative char is undefined.
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '-' || l == '_')) {
            throw BuildError(where + ": the name \"" + name + "\" may use only letters, digits, '-' and '_'");
        }
        lower += l;
    }
    if (lower.empty()) throw BuildError(where + ": an empty name");
    return lower;
}

// An FNV-1a hash of the key, brought into 1 to 1000000000, so an id is positive and fits int32_t.
// Two keys can share an id; Builder::Claim catches that. Changing the arithmetic would change the
// existing ids.
int32_t StableId(const std::string& key) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
    return static_cast<int32_t>(hash % 1000000000u) + 1;
}

}  // namespace CatalogueBuild
