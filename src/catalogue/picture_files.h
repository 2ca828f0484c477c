#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture's downloaded files in the data folder ("thumb_N", "image_N", "getgoogle_N", ...) and the
// version of the picture each was fetched for, so that a picture the catalogue has since redrawn is
// fetched again under the same name. The version is kept in a side file "NAME.version", and only
// past the first: a file without one was fetched for version 1, as every file of earlier releases was.
class PictureFiles {
public:
    static constexpr const char* VERSION_SUFFIX = ".version";

    // The file is there and was fetched for `version` or a later one.
    static bool IsCurrent(const std::string& name, int32_t version);
    // The version the stored file was fetched for (1 without a side file or with one that does not read).
    static int32_t StoredVersion(const std::string& name);
    // Writes `bytes` as the file fetched for `version`. Throws FileError when the file cannot be
    // written; a version that cannot be noted only means the file is fetched once more.
    static void Store(const std::string& name, int32_t version, const std::vector<uint8_t>& bytes);
    // Removes the file and its version.
    static void Delete(const std::string& name);
};
