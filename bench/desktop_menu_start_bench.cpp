// Cold start of the whole game to an interactive main menu, on a catalogue whose first category is
// already cached: the real binary is started for every iteration, in a real window (run it under
// Xvfb: xvfb-run -a -s "-screen 0 1024x1024x24" build/bin/desktop_menu_start_bench), and its script
// ends the run on the first frame where a tap on the library tab would reach it (the progress dialog
// closed, the cover faded out). The time is from the spawn to the exit, so it holds the process's
// start and end on top of the start-up chain: an upper bound of exec-to-interactive. Two catalogues:
// the built-in demo one (file://, as `./x play`) and the same over HTTP on 127.0.0.1; and a run that
// ends on its first frame, which shows what the process, the window and the menu's build cost alone,
// with the UI sprites read from the cache folder (as every launch after the first) and with that
// cache emptied before each run (as the first launch, which draws them).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_server.h"
#include "child_process.h"
#include "temp_folder.h"

extern char** environ;

namespace {

// The element whose readiness the menu's start waits for.
constexpr const char* READY = "MainMenu/PnlBottom/BottomMenu/Library";
// The demo catalogue's own day, so that its daily pictures and cards are all in.
constexpr const char* TODAY = "20261223";

struct Run {
    int status = -1;
    double seconds = 0;
    std::string output;
};

// The game with `arguments`, its data under `home`; stdout and stderr into a file read back after.
Run Launch(const TempFolder& folder, const std::string& home, std::vector<std::string> arguments) {
    const std::string log = (folder.path / "run.log").string();
    std::vector<std::string> environment = {"SHARDLUME_HOME=" + home, "SHARDLUME_ASSETS=" SHARDLUME_ASSETS,
                                            "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("SHARDLUME_", 0) != 0 && entry.rfind("SDL_AUDIODRIVER=", 0) != 0) environment.push_back(entry);
    }
    const ChildRun child = RunChild(SHARDLUME_PATH, std::move(arguments), std::move(environment), log);
    Run run;
    run.status = child.status;
    run.seconds = child.seconds;
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

// The catalogue base: the demo folder (empty) or a loopback server's address. `firstFrame`: the run
// ends on its first frame instead, the floor that the process, its window and the menu's build set.
void ColdStart(benchmark::State& state, const std::string& catalogue, bool firstFrame = false,
               bool emptySpriteCache = false) {
    TempFolder folder;
    const std::string home = (folder.path / "home").string();
    const std::string ready = (folder.path / "ready.txt").string();
    const std::string warm = (folder.path / "warm.txt").string();
    if (firstFrame) {
        std::ofstream(ready) << "1 quit\n";
    } else {
        std::ofstream(ready) << "1 wait " << READY << "\n1 quit\n";
    }
    // The warm-up lets the first category's list and its visible thumbnails reach the cache.
    std::ofstream(warm) << "1 wait " << READY << "\n120 quit\n";
    std::vector<std::string> common = {"--today", TODAY, "--frames", "3000"};
    if (!catalogue.empty()) common.insert(common.end(), {"--catalogue", catalogue});
    auto with = [&common](std::vector<std::string> more) {
        more.insert(more.begin(), common.begin(), common.end());
        return more;
    };
    const Run first = Launch(folder, home, with({"--set", "TUT_COMPLETED_KEY=1", "--script", warm}));
    if (first.status != 0 || first.output.find("script: the run ended") != std::string::npos) {
        state.SkipWithError(("the warm-up run did not reach the menu: " + first.output).c_str());
        return;
    }
    for (auto _ : state) {
        if (emptySpriteCache) std::filesystem::remove_all(std::filesystem::path(home) / "cache" / "ui-sprites");
        const Run run = Launch(folder, home, with({"--script", ready}));
        if (run.status != 0 || run.output.find("script: the run ended") != std::string::npos) {
            state.SkipWithError(("the menu never became interactive: " + run.output).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
}

void BM_ColdStartToInteractiveMenu_DemoCatalogue(benchmark::State& state) { ColdStart(state, ""); }
void BM_ColdStartToFirstFrame_DemoCatalogue(benchmark::State& state) { ColdStart(state, "", true); }
void BM_ColdStartToFirstFrame_NoSpriteCache(benchmark::State& state) { ColdStart(state, "", true, true); }

void BM_ColdStartToInteractiveMenu_LoopbackHttp(benchmark::State& state) {
    CatalogueServer server(std::filesystem::path(SHARDLUME_ASSETS) / "catalogue");
    ColdStart(state, server.Base());
}

}  // namespace

BENCHMARK(BM_ColdStartToInteractiveMenu_DemoCatalogue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColdStartToFirstFrame_DemoCatalogue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColdStartToFirstFrame_NoSpriteCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColdStartToInteractiveMenu_LoopbackHttp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
