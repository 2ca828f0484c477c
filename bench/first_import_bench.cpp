// The import of the largest picture (21,844 pieces) as the first one in a fresh process: what the
// player pays when the first picture opens. Each iteration starts this program again as a child that
// makes the picture's text, then times its one import (wall time, and the page faults it took).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "picture_generator.h"
#include "temp_folder.h"
#include "vector_import/mesh/runtime_import.h"
#include "vector_import/reader/global_settings.h"

namespace {

constexpr int PIECES = 21844;
constexpr const char* CHILD = "--first-import-child";

long Faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The child: one import, "SECONDS FAULTS PIECES" on stdout.
int FirstImport() {
    Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    const std::string svg = MakeLowPolyPicture(PIECES);
    std::shared_ptr<Meshform::Mesh> mesh;
    std::optional<std::vector<MeshObject>> list;
    const long faultsBefore = Faults();
    const auto start = std::chrono::steady_clock::now();
    RuntimeImport::CreateMesh(svg, mesh, list);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long faults = Faults() - faultsBefore;
    std::printf("%.9f %ld %zu\n", seconds, faults, list ? list->size() : 0);
    return 0;
}

void BM_FirstImportInFreshProcess(benchmark::State& state) {
    TempFolder folder;
    const std::string output = (folder.path / "child.txt").string();
    double faults = 0;
    for (auto _ : state) {
        const ChildRun run = RunChild("/proc/self/exe", {CHILD}, {}, output);
        double seconds = 0;
        long childFaults = 0;
        size_t pieces = 0;
        std::ifstream in(output);
        if (run.status != 0 || !(in >> seconds >> childFaults >> pieces) || pieces != PIECES) {
            state.SkipWithError("the child's import failed");
            return;
        }
        state.SetIterationTime(seconds);
        faults += static_cast<double>(childFaults);
    }
    state.counters["page_faults"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
    state.counters["pieces"] = PIECES;
}
// One child a repetition, so that the median is over single first imports: a slow one (the machine is
// shared) would otherwise drag a whole repetition's mean.
BENCHMARK(BM_FirstImportInFreshProcess)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], CHILD) == 0) return FirstImport();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
