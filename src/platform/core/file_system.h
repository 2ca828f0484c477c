#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A failed file operation; the message names the file and the system's reason.
class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& what, int code = 0) : std::runtime_error(what), code(code) {}
    // The system's error number (ENOSPC, EROFS, ...), 0 when there is none.
    int code = 0;
};

// The app's folders and whole-file access. Every write is atomic: the bytes go to a temporary
// file in the same folder, are flushed to disk, and the temporary file is renamed over the target,
// so a crash mid-write leaves either the old file or the new one, never half of one.
class FileSystem {
public:
    // The persistent data folder and the temporary cache folder, created on first use. On the
    // desktop: $XDG_DATA_HOME/shardlume and $XDG_CACHE_HOME/shardlume (~/.local/share, ~/.cache),
    // or both under $SHARDLUME_HOME when that is set.
    static std::string DataFolder();
    static std::string CacheFolder();
    // The app's built-in assets (images, sounds, layouts): $SHARDLUME_ASSETS, else found from the
    // program's own place (a build's or an installed copy's), whatever the current folder.
    static std::string AssetsFolder();
    // Points the folders elsewhere (a command-line flag, or a test's temporary folder).
    static void SetFolders(const std::string& data, const std::string& cache);
    static void SetAssetsFolder(const std::string& assets);

    // A plain file name inside the data folder.
    static std::string DataPath(const std::string& name);

    static bool Exists(const std::string& path);
    static std::string ReadAllText(const std::string& path);
    static std::vector<uint8_t> ReadAllBytes(const std::string& path);
    static void WriteAllText(const std::string& path, const std::string& text);
    static void WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes);
    // False when there was nothing to delete or the deletion failed.
    static bool Delete(const std::string& path);
    // Renames `path` aside (for a damaged file that must not be overwritten) to `path` + `suffix`, or
    // when that is taken to `path` + `suffix` + ".1", ".2", ...: nothing set aside before is ever
    // replaced. The new path, or the empty string on failure.
    static std::string MoveAside(const std::string& path, const std::string& suffix);

    // Called after every write, deletion and move aside that took place. Where the folders live in
    // memory and are kept elsewhere (a browser's IndexedDB), the backend stores them from here.
    static void SetChangeHook(void (*hook)());
};

// Whoever writes the player's progress holds this while it reads the file again, merges and writes:
// two processes on one data folder then never write over what the other just stored. Taken on
// construction (waiting for the other holder), let go on destruction; it locks the data folder
// itself. Where the folder cannot be opened it holds nothing.
class StoreLock {
public:
    StoreLock();
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int fd = -1;
};
