#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/deep_link.h"

// One game per player on the desktop, as a phone has one app: the running game listens on a local
// socket, and a later launch with a link hands the link over there and ends instead of opening a
// second window. The socket lives in the user's private runtime folder and takes links only from
// processes of the same user; a link is at most MAX_LINK_BYTES long.
// Held for the whole life of the game that owns a data folder. Unlike the socket, which a game makes
// some time after it starts, the lock is taken in one step, so two launches at once can never both
// be the game. The system lets go of it however the game ends.
class GameLock {
public:
    // The lock beside the socket at `socketPath`. None when another game holds it (`heldElsewhere`)
    // or it cannot be made (`error`).
    static std::unique_ptr<GameLock> Take(const std::string& socketPath, bool& heldElsewhere, std::string& error);
    ~GameLock();
    GameLock(const GameLock&) = delete;
    GameLock& operator=(const GameLock&) = delete;

private:
    explicit GameLock(int fd) : fd(fd) {}
    int fd;
};

class LinkSocket : public DeepLinks::Source {
public:
    static constexpr size_t MAX_LINK_BYTES = 8192;
    // A hand-over is the link's length in decimal, a line feed, and the link.
    static constexpr size_t HEADER_BYTES = 12;
    // Hand-overs read at the same time; more wait in the listen queue.
    static constexpr size_t MAX_READING = 16;
    // A launch that connected but sends nothing is cut off after this.
    static constexpr double READ_SECONDS = 5;
    // How long a launch waits for the running game's answer (it answers on its next frame).
    static constexpr int ANSWER_SECONDS = 10;

    // The socket of the game that keeps its data in `dataFolder`: in $XDG_RUNTIME_DIR when that is
    // the user's own private folder, else in a folder "shardlume-UID" of the temporary folder,
    // made private to the user. Empty, with the reason, when neither is safe to use.
    static std::string PathFor(const std::string& dataFolder, std::string& error);

    enum class HandOver {
        Taken,   // the running game has the link
        NoGame,  // nobody listens there: this launch is the game
        Failed,  // a game listens but did not take the link (`error` says why)
    };
    static HandOver Send(const std::string& path, const std::string& link, std::string& error);

    // Listens at `path`; a socket left by a game that is gone is replaced. None, with the reason,
    // when a game already listens there or the socket cannot be made.
    static std::unique_ptr<LinkSocket> Listen(const std::string& path, std::string& error);

    ~LinkSocket() override;
    LinkSocket(const LinkSocket&) = delete;
    LinkSocket& operator=(const LinkSocket&) = delete;

    // Takes waiting hand-overs and reads what has arrived, without blocking; each whole link goes to
    // DeepLinks::Open.
    void Poll() override;
    size_t Reading() const { return reading.size(); }

private:
    struct Peer {
        int fd;
        std::string bytes;
        std::chrono::steady_clock::time_point since;
    };
    LinkSocket(int fd, std::string path, unsigned long inode) : fd(fd), path(std::move(path)), inode(inode) {}
    void Accept();
    // True when the peer is done with (answered or dropped).
    bool Read(Peer& peer);

    int fd;
    std::string path;
    unsigned long inode;
    std::vector<Peer> reading;
};
