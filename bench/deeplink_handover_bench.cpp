// A link handed to the running game: the round trip of one hand-over on the local socket, and the
// whole second launch of the real binary (start, hand-over, exit) that a player waits for when a
// link opens while the game runs. The "game" here is this process, listening as the game does.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "game/services/deeplink_parser.h"
#include "platform/os/deep_link_socket.h"

namespace {

struct Folder {
    std::filesystem::path path;
    Folder() {
        path = std::filesystem::temp_directory_path() / ("shardlume-bench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(path / "run");
        chmod((path / "run").c_str(), 0700);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The game's side: polls its socket as its frames would, as fast as it can, until stopped.
class Listening {
public:
    explicit Listening(const std::string& path) {
        std::string error;
        socket = LinkSocket::Listen(path, error);
        if (!socket) return;
        poller = std::thread([this] {
            while (!stop) {
                socket->Poll();
                taken += DeepLinks::Take().size();
                std::this_thread::yield();
            }
        });
    }
    ~Listening() {
        stop = true;
        if (poller.joinable()) poller.join();
    }
    std::unique_ptr<LinkSocket> socket;
    std::atomic<size_t> taken{0};

private:
    std::atomic<bool> stop{false};
    std::thread poller;
};

void BM_HandOverRoundTrip(benchmark::State& state) {
    Folder folder;
    const std::string path = (folder.path / "run" / "game.sock").string();
    Listening game(path);
    if (!game.socket) return state.SkipWithError("cannot listen");
    std::string error;
    for (auto _ : state) {
        if (LinkSocket::Send(path, "shardlume://winter-gift?id=20261224", error) != LinkSocket::HandOver::Taken)
            return state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_HandOverRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_SecondLaunchOfTheBinary(benchmark::State& state) {
    Folder folder;
    setenv("SHARDLUME_HOME", folder.path.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder.path / "run").c_str(), 1);
    std::string error;
    const std::string path = LinkSocket::PathFor(folder.path.string() + "/data", error);
    Listening game(path);
    if (!game.socket) return state.SkipWithError(error.c_str());
    const std::string command =
        std::string("'") + SHARDLUME_PATH + "' 'shardlume://winter-gift?id=20261224' >/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) return state.SkipWithError("the second launch failed");
    }
    state.counters["taken"] = static_cast<double>(game.taken);
}
BENCHMARK(BM_SecondLaunchOfTheBinary)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ParseAndAddress(benchmark::State& state) {
    for (auto _ : state) {
        auto claim = DeeplinkParser::ParseWebLink("https://shardlume.app/gift?bonus=winter-gift&id=20261224");
        benchmark::DoNotOptimize(DeeplinkParser::BonusListAddress("https://cdn.example.org/bonus/", claim->name));
    }
}
BENCHMARK(BM_ParseAndAddress);

}  // namespace

BENCHMARK_MAIN();
