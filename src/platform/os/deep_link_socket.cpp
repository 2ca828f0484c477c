/*
 * Hands a link from a later launch to the running game over a Unix stream socket. The later launch
 * calls Send, which writes the length and the link, closes its sending side and blocks for an
 * answer. The running game calls Poll, which reads its peers without blocking until one is whole,
 * refused or too old, then closes it, which ends the sender's wait. Both sides must get the same
 * path from PathFor. GameLock decides, apart from the socket, which launch is the game.
 */
#include "platform/os/deep_link_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/log.h"

namespace {

constexpr const char* ANSWER_TAKEN = "ok\n";
constexpr const char* ANSWER_TOO_LONG = "too long\n";

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// A folder only this user can enter: a directory (not a link to one) of ours, closed to others.
bool IsPrivateFolder(const std::string& folder) {
    struct stat s {};
    // lstat looks at the name itself, so a symbolic link fails the directory test. The mask 077
    // covers group and others: mode 0700 gives 0 and passes, 0750 leaves 050 and fails.
    return lstat(folder.c_str(), &s) == 0 && S_ISDIR(s.st_mode) && s.st_uid == geteuid() && (s.st_mode & 077) == 0;
}

// Names the data folder, so that two games with different data (tests, a second profile) keep
// their own sockets.
std::string Fingerprint(const std::string& text) {
    uint64_t hash = 1469598103934665603ull;
    // Each byte is mixed in and the product wraps at 64 bits. Both launches must compute the same
    // value, so a change here makes them look for different sockets.
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

bool MakeAddress(const std::string& path, sockaddr_un& address, std::string& error) {
    address = {};
    address.sun_family = AF_UNIX;
    // Equality is refused too, since the copy below includes the terminating zero.
    if (path.size() >= sizeof address.sun_path) {
        error = "the socket path " + path + " is too long";
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool SameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// A connected socket to `path`, or -1 with errno of the connect.
int Connect(const std::string& path, std::string& error) {
    sockaddr_un address;
    if (!MakeAddress(path, address, error)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = SystemError("socket");
        return -1;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Send tells a missing game from a real failure by errno, which close may overwrite.
        const int reason = errno;
        error = SystemError("connect to " + path);
        close(fd);
        errno = reason;
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // send may take only part of the data, so the rest goes round again. MSG_NOSIGNAL turns a
        // vanished peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string LinkSocket::PathFor(const std::string& dataFolder, std::string& error) {
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime)) {
        folder = runtime;
    } else {
        std::error_code ignored;
        folder = (std::filesystem::temp_directory_path(ignored) / ("shardlume-" + std::to_string(geteuid()))).string();
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            error = SystemError("cannot make " + folder);
            return "";
        }
        if (!IsPrivateFolder(folder)) {
            error = folder + " is not a private folder of this user";
            return "";
        }
    }
    std::error_code ignored;
    // Different spellings of one folder must give one socket, so links and dots are resolved and
    // then trailing slashes dropped: /data/ and /data hash alike, while a lone / stays.
    std::string canonical = std::filesystem::weakly_canonical(dataFolder, ignored).string();
    if (canonical.empty()) canonical = dataFolder;
    while (canonical.size() > 1 && canonical.back() == '/') canonical.pop_back();
    return folder + "/shardlume-" + Fingerprint(canonical) + ".sock";
}

LinkSocket::HandOver LinkSocket::Send(const std::string& path, const std::string& link, std::string& error) {
    if (link.size() > MAX_LINK_BYTES) {
        error = "the link is longer than " + std::to_string(MAX_LINK_BYTES) + " bytes";
        return HandOver::Failed;
    }
    const int fd = Connect(path, error);
    // No socket file, or one nobody listens on, means this launch may become the game. error holds
    // the connect text even then, so callers must go by the result.
    if (fd < 0) return errno == ENOENT || errno == ECONNREFUSED ? HandOver::NoGame : HandOver::Failed;
    HandOver result = HandOver::Failed;
    if (!SameUser(fd)) {
        error = "the game listening at " + path + " belongs to another user";
    } else {
        timeval limit{ANSWER_SECONDS, 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string answer;
        // The 5-byte link "a:b/c" travels as "5", a line feed and the link; an empty link travels
        // as "0" and a line feed, which Read takes as a request to come forward.
        const std::string message = std::to_string(link.size()) + "\n" + link;
        // Closing the sending side lets Read see the end of the data while the answer can still
        // come back.
        if (SendAll(fd, message.data(), message.size()) && shutdown(fd, SHUT_WR) == 0) {
            char buffer[32];
            for (ssize_t n; answer.size() < sizeof buffer && (n = recv(fd, buffer, sizeof buffer, 0)) != 0;) {
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) break;
                answer.append(buffer, static_cast<size_t>(n));
            }
        }
        if (answer == ANSWER_TAKEN) {
            result = HandOver::Taken;
        } else if (answer == ANSWER_TOO_LONG) {
            error = "the running game refused the link: it is too long";
        } else {
            error = "the running game did not answer";
        }
    }
    close(fd);
    return result;
}

std::unique_ptr<LinkSocket> LinkSocket::Listen(const std::string& path, std::string& error) {
    sockaddr_un address;
    if (!MakeAddress(path, address, error)) return nullptr;
    // Two launches at once must not both decide the socket is stale and replace each other's.
    const std::string lockPath = path + ".lock";
    // The lock needs a file of its own because the socket file is removed and made anew below.
    // O_NOFOLLOW refuses a symbolic link under that name.
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) {
        error = SystemError("cannot open " + lockPath);
        return nullptr;
    }
    while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    std::unique_ptr<LinkSocket> listening;
    // A successful Listen can still leave the failed probe's text in error; the returned pointer
    // is what counts.
    const int probe = Connect(path, error);
    struct stat s {};
    if (probe >= 0) {
        close(probe);
        error = "a game already listens at " + path;
    } else if (lstat(path.c_str(), &s) == 0 && !S_ISSOCK(s.st_mode)) {
        error = path + " is in the way and is not a socket";
    } else {
        // Nobody answers there: what is left is a socket of a game that is gone.
        unlink(path.c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            error = SystemError("socket");
        } else if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            error = SystemError("cannot listen at " + path);
            close(fd);
        } else if (chmod(path.c_str(), 0600) != 0 || listen(fd, 16) != 0 || lstat(path.c_str(), &s) != 0) {
            // bind has already created the file by now, so this branch removes it, unlike the one
            // above.
            error = SystemError("cannot listen at " + path);
            close(fd);
            unlink(path.c_str());
        } else {
            listening.reset(new LinkSocket(fd, path, s.st_ino));
        }
    }
    close(lock);
    return listening;
}

std::unique_ptr<GameLock> GameLock::Take(const std::string& socketPath, bool& heldElsewhere, std::string& error) {
    heldElsewhere = false;
    const std::string path = socketPath + ".game";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = SystemError("cannot open " + path);
        return nullptr;
    }
    int taken;
    while ((taken = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (taken != 0) {
        // errno is read first, before building the message or closing the file can change it.
        heldElsewhere = errno == EWOULDBLOCK;
        error = heldElsewhere ? "a game for this data folder is running" : SystemError("cannot lock " + path);
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<GameLock>(new GameLock(fd));
}

GameLock::~GameLock() { close(fd); }

LinkSocket::~LinkSocket() {
    // Launches still being read get no answer, so their Send returns Failed.
    for (const Peer& peer : reading) close(peer.fd);
    close(fd);
    // Only our own: a later game may have replaced it after this one stopped answering.
    struct stat s {};
    if (lstat(path.c_str(), &s) == 0 && s.st_ino == inode) unlink(path.c_str());
}

void LinkSocket::Poll() {
    Accept();
    const auto now = std::chrono::steady_clock::now();
    // The index moves on only past a kept peer, because erasing shifts the next one into its
    // place.
    for (size_t i = 0; i < reading.size();) {
        Peer& peer = reading[i];
        bool done = Read(peer);
        // The age runs from accept, so trickling bytes does not extend it. Reading comes first, so
        // a link completed late still counts.
        if (!done && now - peer.since > std::chrono::duration<double>(READ_SECONDS)) {
            Log::Warning("deep link: a launch that handed over no whole link was cut off");
            done = true;
        }
        if (done) {
            close(peer.fd);
            reading.erase(reading.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

void LinkSocket::Accept() {
    while (reading.size() < MAX_READING) {
        const int peer = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (peer < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) Log::Warning(SystemError("deep link: accept"));
            return;
        }
        if (!SameUser(peer)) {
            Log::Warning("deep link: a link from another user was refused");
            close(peer);
            continue;
        }
        reading.push_back(Peer{peer, {}, std::chrono::steady_clock::now()});
    }
}

bool LinkSocket::Read(Peer& peer) {
    char buffer[4096];
    bool ended = false;
    for (;;) {
        const ssize_t n = recv(peer.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
            ended = true;
            break;
        }
        peer.bytes.append(buffer, static_cast<size_t>(n));
        // Any acceptable message is complete once more than 8204 bytes are here: at most 12
        // digits, a line feed and 8192 link bytes make 8205.
        if (peer.bytes.size() > MAX_LINK_BYTES + HEADER_BYTES) break;
    }
    // The length first, so that a launch that went away halfway hands over no half link.
    const size_t newline = peer.bytes.find('\n');
    // With no line feed yet, up to 12 bytes from an open peer are an unfinished header and wait
    // for the next Poll. An empty or longer header is dropped.
    if (newline == std::string::npos || newline == 0 || newline > HEADER_BYTES) {
        if (!ended && newline == std::string::npos && peer.bytes.size() <= HEADER_BYTES) return false;
        Log::Warning("deep link: a hand-over that is not a link was dropped");
        return true;
    }
    size_t length = 0;
    for (size_t i = 0; i < newline; ++i) {
        const char c = peer.bytes[i];
        if (c < '0' || c > '9') {
            Log::Warning("deep link: a hand-over that is not a link was dropped");
            return true;
        }
        // The clamp keeps long numbers from wrapping: "99999" runs 9, 99, 999, then 8193 and stays
        // there, which the check below refuses.
        length = std::min(length * 10 + static_cast<size_t>(c - '0'), MAX_LINK_BYTES + 1);
    }
    if (length > MAX_LINK_BYTES) {
        Log::Warning("deep link: a handed-over link longer than " + std::to_string(MAX_LINK_BYTES) +
                     " bytes was refused");
        send(peer.fd, ANSWER_TOO_LONG, std::strlen(ANSWER_TOO_LONG), MSG_NOSIGNAL | MSG_DONTWAIT);
        return true;
    }
    // With "5", a line feed and three bytes, 3 < 5 keeps the peer waiting unless it has ended.
    if (peer.bytes.size() - newline - 1 < length) {
        if (ended) Log::Warning("deep link: a launch went away before its whole link arrived");
        return ended;
    }
    // MSG_DONTWAIT keeps a launch that does not read its answer from stalling the frame.
    send(peer.fd, ANSWER_TAKEN, std::strlen(ANSWER_TAKEN), MSG_NOSIGNAL | MSG_DONTWAIT);
    // Bytes after the announced length are ignored.
    std::string link = peer.bytes.substr(newline + 1, length);
    if (!link.empty()) {
        Log::Info("deep link: a later launch handed over a link");
        DeepLinks::Open(std::move(link));
    } else {
        Log::Info("deep link: a later launch asked this game to come to the front");
        DeepLinks::RequestForeground();
    }
    return true;
}
