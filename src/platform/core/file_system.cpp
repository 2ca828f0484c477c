#include "platform/core/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct Folders {
    std::string data;
    std::string cache;
    std::string assets;
};

Folders& Current() {
    static Folders folders;
    return folders;
}

std::string FromEnvironment(const char* xdgName, const char* homeFallback) {
    if (const char* home = std::getenv("SHARDLUME_HOME"); home && *home) {
        return (fs::path(home) / (std::string(xdgName).find("CACHE") != std::string::npos ? "cache" : "data")).string();
    }
    if (const char* xdg = std::getenv(xdgName); xdg && *xdg) return (fs::path(xdg) / "shardlume").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / homeFallback / "shardlume").string();
}

const std::string& Ensure(std::string& folder, const char* xdgName, const char* homeFallback) {
    if (folder.empty()) folder = FromEnvironment(xdgName, homeFallback);
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

void (*changeHook)() = nullptr;

void Changed() {
    if (changeHook) changeHook();
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw FileError(what + " " + path + ": " + std::strerror(errno), errno);
}

void WriteAtomically(const std::string& path, const void* data, size_t size) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) Fail("cannot create a temporary file for", path);
    const auto* bytes = static_cast<const char*>(data);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            ::close(fd);
            ::unlink(pattern.c_str());
            errno = saved;
            Fail("cannot write", path);
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int saved = errno;
        ::unlink(pattern.c_str());
        errno = saved;
        Fail("cannot flush", path);
    }
    // mkstemp makes the file private; keep the usual permissions of the app's files.
    ::chmod(pattern.c_str(), 0644);
    if (std::rename(pattern.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(pattern.c_str());
        errno = saved;
        Fail("cannot replace", path);
    }
    // The rename itself must reach the disk too, or a power cut could bring the old name back.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    Changed();
}

// The game's own assets, found from where the program is rather than where it was started: beside
// a build (build/bin/ -> assets/), an installed copy (bin/ -> share/shardlume/assets/), or the
// current folder as a last resort. A folder counts when it holds the UI's sprite sheet.
std::string FindAssets() {
    std::error_code failed;
    const fs::path exe = fs::read_symlink("/proc/self/exe", failed);
    if (!failed) {
        const fs::path bin = exe.parent_path();
        for (const fs::path& candidate :
             {bin / ".." / ".." / "assets", bin / ".." / "share" / "shardlume" / "assets", bin / "assets"}) {
            if (fs::is_regular_file(candidate / "ui" / "sprites.json", failed))
                return fs::weakly_canonical(candidate, failed).string();
        }
    }
    return "assets";
}

}  // namespace

std::string FileSystem::DataFolder() { return Ensure(Current().data, "XDG_DATA_HOME", ".local/share"); }

std::string FileSystem::CacheFolder() { return Ensure(Current().cache, "XDG_CACHE_HOME", ".cache"); }

std::string FileSystem::AssetsFolder() {
    Folders& folders = Current();
    if (folders.assets.empty()) {
        const char* assets = std::getenv("SHARDLUME_ASSETS");
        folders.assets = assets && *assets ? assets : FindAssets();
    }
    return folders.assets;
}

void FileSystem::SetFolders(const std::string& data, const std::string& cache) {
    Current().data = data;
    Current().cache = cache;
}

void FileSystem::SetAssetsFolder(const std::string& assets) { Current().assets = assets; }

std::string FileSystem::DataPath(const std::string& name) { return (fs::path(DataFolder()) / name).string(); }

bool FileSystem::Exists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::vector<uint8_t> FileSystem::ReadAllBytes(const std::string& path) {
    // Plain system calls rather than a stream: a stream opens a folder without complaint and then
    // throws its own exception type on the first read, past every caller's catch.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("cannot open", path);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int saved = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = saved;
        Fail("cannot read", path);
    }
    std::vector<uint8_t> bytes;
    if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            ::close(fd);
            errno = saved;
            Fail("cannot read", path);
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

std::string FileSystem::ReadAllText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadAllBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void FileSystem::WriteAllText(const std::string& path, const std::string& text) {
    WriteAtomically(path, text.data(), text.size());
}

void FileSystem::WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    WriteAtomically(path, bytes.data(), bytes.size());
}

bool FileSystem::Delete(const std::string& path) {
    std::error_code error;
    const bool removed = fs::remove(path, error);
    if (removed) Changed();
    return removed;
}

void FileSystem::SetChangeHook(void (*hook)()) { changeHook = hook; }

std::string FileSystem::MoveAside(const std::string& path, const std::string& suffix) {
    for (int n = 0; n < 10000; ++n) {
        const std::string aside = path + suffix + (n ? "." + std::to_string(n) : "");
        // A hard link fails on a name that is taken, where a rename would replace what it names.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            Changed();
            return aside;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: a rename, once the name is known to be free.
        std::error_code error;
        if (errno != EPERM && errno != ENOTSUP && errno != EXDEV) return "";
        if (fs::exists(fs::symlink_status(aside, error))) continue;
        fs::rename(path, aside, error);
        if (error) return "";
        Changed();
        return aside;
    }
    return "";
}

StoreLock::StoreLock() {
    // The folder itself is locked: no file of its own to leave among the player's.
    fd = open(FileSystem::DataFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        close(fd);
        fd = -1;
        return;
    }
}

StoreLock::~StoreLock() {
    if (fd >= 0) close(fd);
}
