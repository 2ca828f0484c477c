// Many players at once against the demo catalogue behind nginx (our configuration, 127.0.0.1 only),
// each running the menu's start-up chain with the game's own HTTP layer: the five start-up feeds one
// after the other, the first category's list, then at once the thumbnails of its first cells and
// the cards' pictures. Every player keeps its copies and cache files in a folder of its own (on
// /dev/shm where there is one: the players' devices, not this machine's disk, are not measured), as
// the menu keeps them. A first visit finds nothing kept; the returning visit comes past the list's
// period, so that every feed and the list are asked again with their validators.
//   build/bin/catalogue_load_bench [--benchmark_repetitions=5]   (./x bench runs it)
// Arguments: players, players in flight at once, processes they are spread over, and whether the
// feeds carry a ready NAME.json.gz (sent as it is) or are compressed by nginx for every answer. Counters per visit:
// requests per second, p50/p99 of the feeds (the five and the list) and of the pictures in milliseconds, bytes per
// player as they came over the network (headers included), and errors (a failure or an unexpected status).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/feed_addresses.h"
#include "catalogue/records.h"
#include "nginx_server.h"
#include "platform/core/file_system.h"
#include "platform/net/http.h"
#include "platform/net/kept_copy.h"
#include "platform/util/util.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* FEEDS[] = {"ad_config.json", "ad_display.json", "categories.json", "daily.json",
                                 "top_pages.json"};
// The cells a phone's first screen of the list shows.
constexpr size_t FIRST_CELLS = 12;
// No visit of the test may run longer.
constexpr double VISIT_LIMIT_SECONDS = 120;

// What a player asks for, read once from the catalogue with the game's own records.
struct Catalogue {
    std::vector<std::string> feeds;
    std::string list;
    std::vector<std::pair<std::string, std::string>> thumbs;  // address, file of the data folder
    std::vector<std::string> cards;                           // pictures of cards without an id
};

Catalogue Read(const std::string& base, const fs::path& folder) {
    Catalogue c;
    for (const char* feed : FEEDS) c.feeds.push_back(base + feed);
    auto categories = FromJson<CategoryList>(FileSystem::ReadAllText((folder / "categories.json").string()));
    FeedAddresses::Resolve(categories.dataList, base + "categories.json");
    c.list = categories.dataList.at(0).requestUrl;
    auto list = FromJson<GameDataList>(FileSystem::ReadAllText((folder / c.list.substr(base.size())).string()));
    FeedAddresses::Resolve(list.dataList, c.list);
    for (const GameData& g : list.dataList) {
        if (c.thumbs.size() == FIRST_CELLS) break;
        if (!g.thumbUrl.empty()) c.thumbs.push_back({g.thumbUrl, GameData::GetThumbUrl(g.itemID)});
    }
    auto pages = FromJson<PageItemDataList>(FileSystem::ReadAllText((folder / "top_pages.json").string()));
    FeedAddresses::Resolve(pages.pages, base + "top_pages.json");
    for (const PageItem& p : pages.pages)
        if (p.ItemID == 0 && !p.ThumbUrl.empty()) c.cards.push_back(p.ThumbUrl);
    return c;
}

struct Sample {
    double ms;
    bool feed;
};

struct Visit {
    std::vector<Sample> samples;
    size_t bytes = 0;
    size_t errors = 0;
    size_t requests = 0;
    double seconds = 0;
};

// One player's walk through the chain: step 0-4 the feeds, 5 the list, 6 the pictures, 7 done.
class Player {
public:
    Player(const Catalogue& catalogue, fs::path home, bool returning)
        : catalogue(catalogue), home(std::move(home)), returning(returning) {}

    bool Done() const { return step == 7; }
    void Advance(Visit& visit) {
        for (const Pending& p : pending) Record(p, visit);
        pending.clear();
        ++step;
        if (step < 5) {
            Ask(catalogue.feeds[step], HttpRequest::Body::Feed, Copy(catalogue.feeds[step]));
        } else if (step == 5) {
            HttpRequest::Options options;
            options.validators = KeptCopy::Validators(ListFile(), catalogue.list);
            Start(catalogue.list, options, true);
        } else if (step == 6) {
            for (const auto& [address, file] : catalogue.thumbs)
                if (!fs::exists(home / file)) Ask(address, HttpRequest::Body::Image, "", file);
            for (const std::string& card : catalogue.cards) Ask(card, HttpRequest::Body::Image, Copy(card));
            if (pending.empty()) ++step;
        }
    }
    bool Ready() const {
        return std::all_of(pending.begin(), pending.end(), [](const Pending& p) { return p.request->done; });
    }

private:
    struct Pending {
        std::shared_ptr<HttpRequest> request;
        Clock::time_point started;
        bool feed;
        std::string file;  // a thumbnail's file in the data folder
    };
    std::string Copy(const std::string& address) const { return (home / KeptCopy::NameFor(address)).string(); }
    std::string ListFile() const {
        Category c;
        c.requestUrl = catalogue.list;
        return (home / c.GetFileName()).string();
    }
    void Ask(const std::string& address, HttpRequest::Body body, const std::string& keepIn,
             const std::string& file = "") {
        HttpRequest::Options options;
        options.body = body;
        options.keepIn = keepIn;
        Start(address, options, body == HttpRequest::Body::Feed, file);
    }
    void Start(const std::string& address, const HttpRequest::Options& options, bool feed,
               const std::string& file = "") {
        pending.push_back({Http::Get(address, options), Clock::now(), feed, file});
    }
    void Record(const Pending& p, Visit& visit) const {
        const HttpRequest& r = *p.request;
        visit.samples.push_back({std::chrono::duration<double, std::milli>(Clock::now() - p.started).count(), p.feed});
        visit.bytes += r.wireBytes;
        ++visit.requests;
        // A returning player's copies are all current: anything but a 304 is a fault of the chain.
        const bool expected = returning ? r.notModified : r.statusCode == 200;
        if (r.isNetworkError || r.isHttpError || !expected) {
            ++visit.errors;
            return;
        }
        try {
            if (!p.file.empty()) FileSystem::WriteAllBytes((home / p.file).string(), r.body);
            if (r.url == catalogue.list && !r.notModified) {
                KeptCopy::Forget(ListFile());
                Util::WriteCompressFile(ListFile(), r.text());
                KeptCopy::Note(ListFile(), r.url, r.validators);
            }
        } catch (const FileError&) {
            ++visit.errors;
        }
    }

    const Catalogue& catalogue;
    fs::path home;
    bool returning;
    int step = -1;
    std::vector<Pending> pending;
};

// Players `from` to `from + players - 1`, `atOnce` of them in flight, a new one starting as soon as
// one ends.
Visit RunVisit(const Catalogue& catalogue, const fs::path& homes, size_t from, size_t players, size_t atOnce,
               bool returning) {
    Visit visit;
    std::vector<std::unique_ptr<Player>> active;
    size_t started = 0, finished = 0;
    const auto begin = Clock::now();
    const auto limit = begin + std::chrono::duration<double>(VISIT_LIMIT_SECONDS);
    while (finished < players && Clock::now() < limit) {
        while (active.size() < atOnce && started < players) {
            const fs::path home = homes / std::to_string(from + started++);
            fs::create_directories(home);
            active.push_back(std::make_unique<Player>(catalogue, home, returning));
            active.back()->Advance(visit);
        }
        Http::Wait(2);
        Http::Poll();
        for (auto& player : active) {
            while (!player->Done() && player->Ready()) player->Advance(visit);
        }
        const size_t before = active.size();
        std::erase_if(active, [](const auto& p) { return p->Done(); });
        finished += before - active.size();
    }
    visit.errors += players - finished;  // cut off by the time limit
    Http::AbortAll();
    visit.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    return visit;
}

void WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n <= 0) return;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

bool ReadAll(int fd, void* data, size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, bytes, size);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The players split over `processes` processes, each with its own HTTP layer (as each player has
// one): one event loop alone would measure itself more than the server.
Visit RunVisitInProcesses(const Catalogue& catalogue, const fs::path& homes, size_t players, size_t atOnce,
                          bool returning, size_t processes) {
    struct Child {
        pid_t pid;
        int fd;
    };
    std::vector<Child> children;
    const auto begin = Clock::now();
    for (size_t i = 0; i < processes; ++i) {
        int ends[2];
        if (pipe(ends) != 0) break;
        const size_t from = players * i / processes, to = players * (i + 1) / processes;
        const pid_t pid = fork();
        if (pid == 0) {
            close(ends[0]);
            const Visit v =
                RunVisit(catalogue, homes, from, to - from, std::max<size_t>(atOnce / processes, 1), returning);
            const size_t header[] = {v.bytes, v.errors, v.requests, v.samples.size()};
            WriteAll(ends[1], header, sizeof header);
            WriteAll(ends[1], v.samples.data(), v.samples.size() * sizeof(Sample));
            _exit(0);
        }
        close(ends[1]);
        children.push_back({pid, ends[0]});
    }
    Visit visit;
    visit.errors = players * (processes - children.size()) / processes;
    for (const Child& c : children) {
        size_t header[4] = {};
        if (ReadAll(c.fd, header, sizeof header)) {
            std::vector<Sample> samples(header[3]);
            ReadAll(c.fd, samples.data(), samples.size() * sizeof(Sample));
            visit.bytes += header[0];
            visit.errors += header[1];
            visit.requests += header[2];
            visit.samples.insert(visit.samples.end(), samples.begin(), samples.end());
        } else {
            visit.errors += players / processes;  // a player process that died
        }
        close(c.fd);
        waitpid(c.pid, nullptr, 0);
    }
    visit.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    return visit;
}

// A copy of the catalogue with a ready NAME.gz beside every feed, as a deployment may publish it.
void CopyWithReadyGzip(const fs::path& from, const fs::path& to) {
    fs::copy(from, to, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(to)) {
        if (entry.path().extension() != ".json") continue;
        FileSystem::WriteAllBytes(entry.path().string() + ".gz",
                                  Util::CompressGzip(FileSystem::ReadAllText(entry.path().string())));
    }
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

void Report(benchmark::State& state, const char* name, const Visit& visit, size_t players) {
    std::vector<double> feeds, pictures;
    for (const Sample& s : visit.samples) (s.feed ? feeds : pictures).push_back(s.ms);
    const std::string n = name;
    state.counters[n + "_req_per_s"] = static_cast<double>(visit.requests) / std::max(visit.seconds, 1e-9);
    state.counters[n + "_feed_p50_ms"] = Percentile(feeds, 0.50);
    state.counters[n + "_feed_p99_ms"] = Percentile(feeds, 0.99);
    state.counters[n + "_picture_p99_ms"] = Percentile(pictures, 0.99);
    state.counters[n + "_bytes_per_player"] = static_cast<double>(visit.bytes) / static_cast<double>(players);
    state.counters[n + "_errors"] = static_cast<double>(visit.errors);
}

void BM_PlayersAtOnce(benchmark::State& state) {
    const size_t players = static_cast<size_t>(state.range(0));
    const size_t atOnce = static_cast<size_t>(state.range(1));
    const size_t processes = static_cast<size_t>(state.range(2));
    const bool readyGzip = state.range(3) != 0;
    if (NginxServer::Binary().empty()) {
        state.SkipWithError("nginx is not installed (./x setup installs it)");
        return;
    }
    const TempFolder prepared;
    fs::path catalogue = fs::path(SHARDLUME_ASSETS) / "catalogue";
    if (readyGzip) {
        CopyWithReadyGzip(catalogue, prepared.path / "catalogue");
        catalogue = prepared.path / "catalogue";
    }
    NginxServer nginx(catalogue);
    if (!nginx.Running()) {
        state.SkipWithError(("nginx did not start: " + nginx.ErrorLog()).c_str());
        return;
    }
    const Catalogue asked = Read(nginx.Base(), catalogue);
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path shm = "/dev/shm";
        const fs::path homes =
            (fs::is_directory(shm) ? shm : fs::temp_directory_path()) / ("shardlume-load-" + std::to_string(getpid()));
        fs::remove_all(homes);
        state.ResumeTiming();
        const Visit first = RunVisitInProcesses(asked, homes, players, atOnce, false, processes);
        nginx.ClearLog();
        const Visit returning = RunVisitInProcesses(asked, homes, players, atOnce, true, processes);
        state.PauseTiming();
        Report(state, "first", first, players);
        Report(state, "return", returning, players);
        state.counters["return_bytes_percent"] =
            100.0 * static_cast<double>(returning.bytes) / static_cast<double>(std::max<size_t>(first.bytes, 1));
        fs::remove_all(homes);
        state.ResumeTiming();
    }
}

}  // namespace

// 1,000 players on 8 processes: 250 in flight at a time, and all of them at the same moment; the
// demo catalogue as built, and with ready gzip files.
BENCHMARK(BM_PlayersAtOnce)
    ->ArgNames({"players", "at_once", "processes", "ready_gz"})
    ->Args({1000, 250, 8, 0})
    ->Args({1000, 250, 8, 1})
    ->Args({1000, 1000, 8, 0})
    ->Args({1000, 1000, 8, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
