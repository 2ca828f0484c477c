// Peak memory of every program that reads a picture, on 2 MB of empty groups (500,000 layers): the
// real binaries are started for every iteration and the peak reported is the child's own
// (wait4's ru_maxrss). The game needs a display: run it under Xvfb (./x bench gives it one).
// Second argument: 0 top-level groups (refused at the walk's limit), 1 the same groups inside a
// defs with one triangle drawn (the picture builds, so the digest builds every layer).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "hostile_pictures.h"
#include "temp_folder.h"

extern char** environ;

namespace {

struct Child {
    int status = -1;
    double peakMb = 0;
    double seconds = 0;
};

Child Spawn(const std::string& program, std::vector<std::string> arguments, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> environment = extraEnv;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv, envp;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    Child child;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
        int raw = 0;
        rusage usage{};
        wait4(pid, &raw, 0, &usage);
        child.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        child.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        child.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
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
    // What each answers on this picture: refused at the walk's limit, or built.
    const int expected = inDefs ? 0 : 1;
    double peakMb = 0;
    for (auto _ : state) {
        Child child;
        switch (command) {
            case 0: child = Spawn(SHARDLUME_SVG_PATH, {"inspect", picture}, {}); break;
            case 1: child = Spawn(SHARDLUME_SVG_PATH, {"check", picture}, {}); break;
            case 2: child = Spawn(SHARDLUME_SVG_PATH, {"render", picture, "-o", png}, {}); break;
            case 3: child = Spawn(SHARDLUME_SVG_PATH, {"digest", picture}, {}); break;
            default:
                child =
                    Spawn(SHARDLUME_PATH, {"--puzzle", picture, "--frames", "1"},
                          {"SHARDLUME_HOME=" + home, "SHARDLUME_ASSETS=" SHARDLUME_ASSETS, "SDL_AUDIODRIVER=dummy"});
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
