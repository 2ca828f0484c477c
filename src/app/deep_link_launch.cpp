#include "app/deep_link_launch.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/os/deep_link.h"
#include "platform/os/deep_link_socket.h"

namespace DeepLinkLaunch {

namespace {

// A game that holds the lock may still be starting (its socket not made yet) or ending (its socket
// gone, the lock not yet let go): the launch asks again, or takes the lock, until then.
constexpr auto HAND_OVER_PATIENCE = std::chrono::seconds(8);
constexpr auto HAND_OVER_RETRY = std::chrono::milliseconds(50);

// Held until the process ends.
std::unique_ptr<GameLock> heldLock;

// Takes the lock, or hands `link` (none: come to the front) to the game that holds it. An exit
// status when this launch is over, none when it is the game.
std::optional<int> TakeOrHandOver(const std::string& path, const std::string& link, std::string& error) {
    const auto deadline = std::chrono::steady_clock::now() + HAND_OVER_PATIENCE;
    for (;;) {
        bool heldElsewhere = false;
        heldLock = GameLock::Take(path, heldElsewhere, error);
        if (!heldElsewhere) return std::nullopt;
        switch (LinkSocket::Send(path, link, error)) {
            case LinkSocket::HandOver::Taken:
                std::printf(link.empty() ? "shardlume: the game is already running; it was brought to the front\n"
                                         : "shardlume: the link went to the game that is running\n");
                return 0;
            case LinkSocket::HandOver::Failed: std::fprintf(stderr, "shardlume: %s\n", error.c_str()); return 1;
            case LinkSocket::HandOver::NoGame: break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "shardlume: a game for this data folder is running but does not answer\n");
            return 1;
        }
        std::this_thread::sleep_for(HAND_OVER_RETRY);
    }
}

}  // namespace

std::optional<int> Start(const std::string& link) {
    std::string error;
    const std::string path = LinkSocket::PathFor(FileSystem::DataFolder(), error);
    if (!path.empty()) {
        if (const std::optional<int> over = TakeOrHandOver(path, link, error)) return over;
        // The lock makes this launch the game: a socket still there belongs to a game that is gone.
        if (heldLock) {
            if (std::unique_ptr<LinkSocket> socket = LinkSocket::Listen(path, error))
                DeepLinks::SetSource(std::move(socket));
        }
    }
    if (!DeepLinks::CurrentSource()) Log::Warning("Links from later launches will not reach this game: " + error);
    if (!link.empty()) DeepLinks::Open(link);
    return std::nullopt;
}

}  // namespace DeepLinkLaunch
