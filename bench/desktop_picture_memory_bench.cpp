// Peak memory of every program that reads a picture, on 2 MB of empty groups (500,000 layers): the
// real binaries are started for every iteration and the peak reported is the child's own
// (wait4's ru_maxrss). The game needs a display: run it under Xvfb (./x bench gives it one).
// Second argument: 0 top-level groups (refused at the walk's limit), 1 the same groups inside a
// defs with one triangle drawn (the picture builds, so the digest builds every layer).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "hostile_pictures.h"
#include "temp_folder.h"

extern char** environ;

namespace {

// The child sees this process's environment with `extra` in front.
ChildRun Spawn(const std::string& program, std::vector<std::string> arguments, std::vector<std::string> extra,
               const std::string& output) {
    for (char** e = environ; *e; ++e) extra.emplace_back(*e);
    return RunChild(program, std::move(arguments), std::move(extra), output);
}

// 0 inspect, 1 check, 2 render, 3 digest, 4 the game on one frame.
void BM_EmptyGroupsPeakRss(benchmark::State& state) {
    const int command = static_cast<int>(state.range(0));
    const bool inDefs = state.range(1) == 1;
    if (command == 4 && !std::getenv("DISPLAY")) {
        state.SkipWithError("the game needs a display (run under xvfb-run -a)");
        return;
    }
    TempFolder folder;
    const std::string picture = folder.Write("groups.svg", EmptyGroups(500000, inDefs)).string();
    const std::string png = (folder.path / "out.png").string();
    const std::string home = (folder.path / "home").string();
    const std::string log = (folder.path / "run.log").string();
    // What each answers on this picture: refused at the walk's limit, or built.
    const int expected = inDefs ? 0 : 1;
    double peakMb = 0;
    for (auto _ : state) {
        ChildRun child;
        switch (command) {
            case 0: child = Spawn(SHARDLUME_SVG_PATH, {"inspect", picture}, {}, log); break;
            case 1: child = Spawn(SHARDLUME_SVG_PATH, {"check", picture}, {}, log); break;
            case 2: child = Spawn(SHARDLUME_SVG_PATH, {"render", picture, "-o", png}, {}, log); break;
            case 3: child = Spawn(SHARDLUME_SVG_PATH, {"digest", picture}, {}, log); break;
            default:
                child = Spawn(SHARDLUME_PATH, {"--puzzle", picture, "--frames", "1"},
                              {"SHARDLUME_HOME=" + home, "SHARDLUME_ASSETS=" SHARDLUME_ASSETS, "SDL_AUDIODRIVER=dummy"},
                              log);
                break;
        }
        if (child.status != expected) {
            state.SkipWithError(("unexpected exit status " + std::to_string(child.status)).c_str());
            return;
        }
        peakMb = child.peakMb;
        state.SetIterationTime(child.seconds);  // the whole run, start and end of the process included
    }
    state.counters["peak_rss_mb"] = peakMb;
}
BENCHMARK(BM_EmptyGroupsPeakRss)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"command", "in_defs"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
