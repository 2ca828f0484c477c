/*
 * Keeps downloaded files in the data folder along with the version each was fetched for, so a
 * caller can tell whether to fetch again. Store writes a file and then its version, IsCurrent
 * compares the wanted version with what StoredVersion reads back, and Delete removes both.
 */
#include "catalogue/picture_files.h"

#include <charconv>

#include "platform/core/file_system.h"
#include "platform/core/log.h"

namespace {

std::string VersionPath(const std::string& name) { return FileSystem::DataPath(name + PictureFiles::VERSION_SUFFIX); }

}  // namespace

int32_t PictureFiles::StoredVersion(const std::string& name) {
    const std::string path = VersionPath(name);
    if (!FileSystem::Exists(path)) return 1;
    try {
        const std::string text = FileSystem::ReadAllText(path);
        int32_t version = 1;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
        // The whole text has to be a number: "3" gives 3, while "3x" or an empty file gives 1, so
        // a picture wanted at version 2 is fetched again.
        return error == std::errc() && end == text.data() + text.size() ? version : 1;
    } catch (const FileError& e) {
        Log::Warning(e.what());
        return 1;
    }
}

bool PictureFiles::IsCurrent(const std::string& name, int32_t version) {
    if (!FileSystem::Exists(FileSystem::DataPath(name))) return false;
    // Most pictures never change: their files need no side file read.
    return version <= 1 || StoredVersion(name) >= version;
}

void PictureFiles::Store(const std::string& name, int32_t version, const std::vector<uint8_t>& bytes) {
    // The file first: a crash between the two leaves the older version noted, and so a fetch too many.
    FileSystem::WriteAllBytes(FileSystem::DataPath(name), bytes);
    if (version <= 1) {
        // A side file left from version 3 would make IsCurrent take these bytes for version 3.
        FileSystem::Delete(VersionPath(name));
        return;
    }
    try {
        FileSystem::WriteAllText(VersionPath(name), std::to_string(version));
    } catch (const FileError& e) {
        Log::Warning(std::string(e.what()) + "; " + name + " will be fetched again");
    }
}

void PictureFiles::Delete(const std::string& name) {
    FileSystem::Delete(FileSystem::DataPath(name));
    FileSystem::Delete(VersionPath(name));
}
