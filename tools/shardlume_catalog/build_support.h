#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

// What every step of the catalogue build uses: its error, files read and written, names and ids.
namespace CatalogueBuild {

// A message for the picture maker, naming the file at fault.
class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ReadFile(const std::filesystem::path& path);

// Creates the folders on the way.
void WriteFile(const std::filesystem::path& path, const std::string& text);

// What a name adds to an address is lower case (the menu lowers a category's list address before
// asking for it), so names must be plain: `name` in lower case, or a BuildError naming `where`.
std::string PlainName(const std::string& name, const std::string& where);

// Stable ids: a picture keeps its id (and players their progress) when others are added or moved.
int32_t StableId(const std::string& key);

}  // namespace CatalogueBuild
