// The desktop's hand-over of links to the running game, over real sockets in a temporary folder.
#include "platform/os/deep_link_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using HandOver = LinkSocket::HandOver;

// Environment variables set for one test and put back after it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (previous) {
            setenv(name, previous->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

int Mode(const fs::path& path) {
    struct stat s {};
    return lstat(path.c_str(), &s) == 0 ? static_cast<int>(s.st_mode & 0777) : -1;
}

// A socket connected to `path` (or bound there, for a game that is gone); -1 when that fails.
int RawSocket(const std::string& path, bool bindInstead = false) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const auto* a = reinterpret_cast<sockaddr*>(&address);
    if ((bindInstead ? bind(fd, a, sizeof address) : connect(fd, a, sizeof address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A raw peer: connects, writes `bytes`, ends its side and reads the answer.
std::string RawSend(const std::string& path, const std::string& bytes) {
    const int fd = RawSocket(path);
    if (fd < 0) return "(no connection)";
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[64];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    close(fd);
    return answer;
}

class LinkSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeepLinks::Reset();
        fs::create_directories(folder.path / "run");
        fs::permissions(folder.path / "run", fs::perms::owner_all, fs::perm_options::replace);
        runtime.emplace("XDG_RUNTIME_DIR", (folder.path / "run").string());
        temp.emplace("TMPDIR", (folder.path / "tmp").string());
        fs::create_directories(folder.path / "tmp");
        std::string error;
        path = LinkSocket::PathFor((folder.path / "data").string(), error);
        ASSERT_FALSE(path.empty()) << error;
    }
    void TearDown() override { DeepLinks::Reset(); }

    // Polls `socket` as the game's frames do while `send` runs beside them; its result.
    template <typename F>
    static auto WhilePolling(LinkSocket& socket, F send) {
        auto result = std::async(std::launch::async, send);
        while (result.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) socket.Poll();
        return result.get();
    }

    TempFolder folder;
    std::optional<ScopedEnv> runtime, temp;
    std::string path;
};

TEST_F(LinkSocketTest, TheSocketLivesInThePrivateRuntimeFolderOrInAPrivateFolderOfTheUser) {
    std::string error;
    EXPECT_EQ(fs::path(path).parent_path(), folder.path / "run");
    EXPECT_EQ(LinkSocket::PathFor((folder.path / "data").string(), error), path) << "the same game, the same socket";
    EXPECT_EQ(LinkSocket::PathFor((folder.path / "data/").string(), error), path);
    EXPECT_NE(LinkSocket::PathFor((folder.path / "other").string(), error), path) << "other data, another game";

    const fs::path fallback = folder.path / "tmp" / ("shardlume-" + std::to_string(geteuid()));
    for (const char* caption : {"unset", "relative", "open to the group", "missing"}) {
        SCOPED_TRACE(caption);
        const std::string c = caption;
        if (c == "unset") unsetenv("XDG_RUNTIME_DIR");
        if (c == "relative") setenv("XDG_RUNTIME_DIR", "run", 1);
        if (c == "open to the group") {
            fs::create_directories(folder.path / "shared");
            fs::permissions(folder.path / "shared", fs::perms::owner_all | fs::perms::group_all,
                            fs::perm_options::replace);
            setenv("XDG_RUNTIME_DIR", (folder.path / "shared").c_str(), 1);
        }
        if (c == "missing") setenv("XDG_RUNTIME_DIR", (folder.path / "nowhere").c_str(), 1);
        const std::string other = LinkSocket::PathFor((folder.path / "data").string(), error);
        EXPECT_EQ(fs::path(other).parent_path(), fallback) << error;
        EXPECT_EQ(Mode(fallback), 0700);
    }
    // A fallback folder that others may enter, or that is a link, is not used.
    fs::permissions(fallback, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    EXPECT_EQ(LinkSocket::PathFor((folder.path / "data").string(), error), "");
    EXPECT_NE(error.find("not a private folder"), std::string::npos) << error;
    fs::remove(fallback);
    fs::create_directories(folder.path / "elsewhere");
    fs::permissions(folder.path / "elsewhere", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory_symlink(folder.path / "elsewhere", fallback);
    EXPECT_EQ(LinkSocket::PathFor((folder.path / "data").string(), error), "");
}

TEST_F(LinkSocketTest, ALinkHandedOverReachesTheRunningGameWhichAnswers) {
    std::string error;
    EXPECT_EQ(LinkSocket::Send(path, "shardlume://spring?id=7", error), HandOver::NoGame) << "nobody listens yet";
    std::unique_ptr<LinkSocket> game = LinkSocket::Listen(path, error);
    ASSERT_TRUE(game) << error;
    EXPECT_EQ(Mode(path), 0600);
    EXPECT_EQ(Mode(fs::path(path).parent_path()), 0700);
    std::string sendError;
    const std::string longest(LinkSocket::MAX_LINK_BYTES, 'a');
    for (const std::string& link : {std::string("shardlume://spring?id=7"), std::string("a \n\0b", 5), longest}) {
        const HandOver result = WhilePolling(*game, [&] { return LinkSocket::Send(path, link, sendError); });
        EXPECT_EQ(result, HandOver::Taken) << sendError;
        EXPECT_EQ(DeepLinks::Take(), std::vector<std::string>{link});
    }
    EXPECT_EQ(LinkSocket::Listen(path, error), nullptr) << "one game listens";
    EXPECT_NE(error.find("already listens"), std::string::npos) << error;
    game->Poll();  // the probe of that second listen
    EXPECT_EQ(DeepLinks::Pending(), 0u);
    game.reset();
    EXPECT_FALSE(fs::exists(path)) << "a game that ends takes its socket with it";
}

TEST_F(LinkSocketTest, ASocketLeftByAGameThatIsGoneIsReplaced) {
    {
        // A game killed before it could remove its socket.
        const int fd = RawSocket(path, true);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    ASSERT_TRUE(fs::exists(path));
    std::string error;
    EXPECT_EQ(LinkSocket::Send(path, "shardlume://spring?id=7", error), HandOver::NoGame);
    std::unique_ptr<LinkSocket> game = LinkSocket::Listen(path, error);
    ASSERT_TRUE(game) << error;
    EXPECT_EQ(WhilePolling(*game, [&] { return LinkSocket::Send(path, "x", error); }), HandOver::Taken) << error;

    // Something that is not a socket in its place is left alone.
    game.reset();
    std::ofstream(path) << "mine";
    EXPECT_EQ(LinkSocket::Listen(path, error), nullptr);
    EXPECT_NE(error.find("not a socket"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(path));
}

// The game's lock: one holder at a time (a second open of the same file in this process is refused
// as another process would be), free again once its holder lets go; an empty hand-over asks the
// running game to come to the front.
TEST_F(LinkSocketTest, OneHolderOfTheGameLockAndAnEmptyHandOverAsksForTheFront) {
    std::string error;
    bool elsewhere = true;
    std::unique_ptr<GameLock> first = GameLock::Take(path, elsewhere, error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(GameLock::Take(path, elsewhere, error), nullptr);
    EXPECT_TRUE(elsewhere);
    first.reset();
    EXPECT_NE(GameLock::Take(path, elsewhere, error), nullptr) << error;
    EXPECT_FALSE(elsewhere);

    std::unique_ptr<LinkSocket> game = LinkSocket::Listen(path, error);
    ASSERT_TRUE(game) << error;
    EXPECT_FALSE(DeepLinks::TakeForegroundRequest());
    EXPECT_EQ(WhilePolling(*game, [&] { return LinkSocket::Send(path, "", error); }), HandOver::Taken) << error;
    EXPECT_TRUE(DeepLinks::TakeForegroundRequest());
    EXPECT_FALSE(DeepLinks::TakeForegroundRequest()) << "asked once, taken once";
    EXPECT_EQ(DeepLinks::Pending(), 0u);
}

// The mend's bounds: a link longer than the limit is refused on both sides; a peer that says
// nothing does not hold up the next one; an empty message opens nothing.
TEST_F(LinkSocketTest, TooLongSilentAndEmptyHandOversAreRefusedWithoutHoldingUpOthers) {
    std::string error;
    const std::string tooLong(LinkSocket::MAX_LINK_BYTES + 1, 'a');
    EXPECT_EQ(LinkSocket::Send(path, tooLong, error), HandOver::Failed);
    EXPECT_NE(error.find("longer than"), std::string::npos) << error;

    std::unique_ptr<LinkSocket> game = LinkSocket::Listen(path, error);
    ASSERT_TRUE(game) << error;
    const struct {
        const char* caption;
        std::string bytes;
        const char* answer;
    } raw[] = {
        {"a length beyond the limit", "8193\n" + tooLong, "too long\n"},
        {"a length of many digits", "999999999999999999999\n", ""},
        {"no length", tooLong + tooLong, ""},
        {"not a number", "12a\nshardlume://", ""},
        {"nothing", "", ""},
        {"half a link", "30\nshardlume://", ""},
        {"an empty link", "0\n", "ok\n"},
    };
    for (const auto& r : raw) {
        SCOPED_TRACE(r.caption);
        EXPECT_EQ(WhilePolling(*game, [&] { return RawSend(path, r.bytes); }), r.answer);
        EXPECT_EQ(DeepLinks::Pending(), 0u);
        EXPECT_EQ(game->Reading(), 0u);
    }

    // A peer that connects, sends half a link and waits.
    std::atomic<bool> release{false};
    std::thread silent([&] {
        const int fd = RawSocket(path);
        if (fd < 0) return;
        send(fd, "30\nshardlume://", 15, MSG_NOSIGNAL);
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        close(fd);
    });
    for (int i = 0; i < 200 && game->Reading() == 0; ++i) {
        game->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(game->Reading(), 1u);
    EXPECT_EQ(WhilePolling(*game, [&] { return LinkSocket::Send(path, "shardlume://b?id=1", error); }),
              HandOver::Taken);
    EXPECT_EQ(DeepLinks::Take(), std::vector<std::string>{"shardlume://b?id=1"});
    release = true;
    silent.join();
    for (int i = 0; i < 200 && game->Reading() > 0; ++i) {
        game->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(game->Reading(), 0u);
    EXPECT_EQ(DeepLinks::Pending(), 0u) << "half a link from a peer that went away is no link";
}

// Only a process of the same user may hand over a link (needs root to act as another user).
TEST_F(LinkSocketTest, ALinkFromAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    // A folder open to everyone, so that the other user can reach the socket at all.
    const fs::path open = folder.path / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all, fs::perm_options::replace);
    const std::string openPath = (open / "game.sock").string();
    std::string error;
    std::unique_ptr<LinkSocket> game = LinkSocket::Listen(openPath, error);
    ASSERT_TRUE(game) << error;
    chmod(openPath.c_str(), 0666);
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        std::string e;
        _exit(LinkSocket::Send(openPath, "shardlume://spring?id=7", e) == HandOver::Taken ? 0 : 1);
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        game->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the link was not taken";
    EXPECT_EQ(DeepLinks::Pending(), 0u);
}

}  // namespace
