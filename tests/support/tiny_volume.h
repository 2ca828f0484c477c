#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

// A tmpfs of a few pages mounted on a folder (the tests run as root), so that a data folder fills up
// or turns read-only for real. Unmounted when it goes; `mounted` is false where the system refuses.
class TinyVolume {
public:
    explicit TinyVolume(const std::filesystem::path& at, size_t bytes = 256 * 1024) : path(at), bytes(bytes) {
        std::filesystem::create_directories(at);
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, Options().c_str()) == 0;
    }
    ~TinyVolume() {
        if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    }
    TinyVolume(const TinyVolume&) = delete;
    TinyVolume& operator=(const TinyVolume&) = delete;

    // Takes every byte left, in a file of its own.
    void Fill() const {
        const int fd = ::open((path / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const std::vector<char> block(4096, 'f');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        for (size_t n = 512; fd >= 0 && n > 0; n /= 2)
            while (::write(fd, block.data(), n) > 0) {
            }
        if (fd >= 0) ::close(fd);
    }
    bool MakeReadOnly() const {
        return ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, Options().c_str()) == 0;
    }

    std::filesystem::path path;
    size_t bytes;
    bool mounted = false;

private:
    std::string Options() const { return "size=" + std::to_string(bytes); }
};
