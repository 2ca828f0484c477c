// Peak memory of the whole game on hostile catalogues: the real binary, started as a child for every
// run, opens the menu, a second category and the pack in it, and stays on the pack screen a while;
// the peak is the child's own (wait4's ru_maxrss), the median of the runs. Needs a display: run it
// under Xvfb (./x bench gives it one). The catalogues are copies of the demo one with
//   0  nothing changed (the figure to compare with),
//   1  every thumbnail and banner a flat grey PNG of 8192 x 8192 (82 KB, 256 MiB as RGBA),
//   2  the same at 1024 x 1024, the largest image the game takes (scaled down to half),
//   3  the first category's list 16 MiB of empty entries,
//   4  the same just under the size a feed may have (4 MiB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "hostile_images.h"
#include "temp_folder.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The demo catalogue's own day, so that its daily pictures and cards are all in.
constexpr const char* TODAY = "20261223";

void WriteFile(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

// `{"dataList":[{},{},...]}` of about `bytes` bytes.
std::string EmptyEntries(size_t bytes) {
    std::string feed = "{\"dataList\":[{}";
    feed.reserve(bytes + 16);
    while (feed.size() + 3 < bytes) feed += ",{}";
    return feed + "]}";
}

void MakeCatalogue(const fs::path& to, int kind) {
    fs::copy(fs::path(SHARDLUME_ASSETS) / "catalogue", to, fs::copy_options::recursive);
    if (kind == 1 || kind == 2) {
        const std::string bomb = AsText(kind == 1 ? FlatGreyPng(8192, 8192) : FlatGreyPng(1024, 1024));
        for (const char* folder : {"thumbs", "thumbs-large", "banners", "cards"}) {
            for (const auto& entry : fs::recursive_directory_iterator(to / folder))
                if (entry.is_regular_file()) WriteFile(entry.path(), bomb);
        }
    }
    if (kind == 3) WriteFile(to / "categories" / "animals.json", EmptyEntries(16u << 20));
    if (kind == 4) WriteFile(to / "categories" / "animals.json", EmptyEntries((4u << 20) - 1024));
}

void BM_CataloguePeakRss(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("the game needs a display (run under xvfb-run -a)");
        return;
    }
    TempFolder folder;
    const fs::path catalogue = folder.path / "catalogue";
    MakeCatalogue(catalogue, static_cast<int>(state.range(0)));
    const std::string script = folder
                                   .Write("script.txt",
                                          "1 wait MainMenu/PnlBottom/BottomMenu/Library\n"
                                          "30 tap MainMenu/TopPanel/CategoryBar/Content/Category1\n"
                                          "90 tap MainMenu/List/Content/Cell0\n"
                                          "400 quit\n")
                                   .string();
    const std::string log = (folder.path / "run.log").string();
    std::vector<double> peaks;
    for (auto _ : state) {
        // A fresh data folder each time: nothing comes from the cache of the run before.
        const fs::path home = folder.path / ("home" + std::to_string(peaks.size()));
        std::vector<std::string> environment = {"SHARDLUME_HOME=" + home.string(), "SHARDLUME_ASSETS=" SHARDLUME_ASSETS,
                                                "SDL_AUDIODRIVER=dummy"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("SHARDLUME_", 0) != 0 && entry.rfind("SDL_AUDIODRIVER=", 0) != 0)
                environment.push_back(entry);
        }
        const ChildRun child = RunChild(SHARDLUME_PATH,
                                        {"--today", TODAY, "--set", "TUT_COMPLETED_KEY=1", "--catalogue",
                                         catalogue.string(), "--frames", "5000", "--script", script},
                                        std::move(environment), log);
        std::ifstream in(log);
        std::ostringstream output;
        output << in.rdbuf();
        if (child.status != 0 || output.str().find("script: the run ended") != std::string::npos) {
            state.SkipWithError(("the run did not reach the pack screen: " + output.str()).c_str());
            return;
        }
        peaks.push_back(child.peakMb);
        state.SetIterationTime(child.seconds);
    }
    std::sort(peaks.begin(), peaks.end());
    state.counters["peak_rss_mb_median"] = peaks[peaks.size() / 2];
    state.counters["peak_rss_mb_max"] = peaks.back();
}
BENCHMARK(BM_CataloguePeakRss)
    ->DenseRange(0, 4)
    ->ArgName("catalogue")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
