// Path data of growing length: parsing must stay linear in the number of segments.
#include <benchmark/benchmark.h>

#include <string>

#include "vector_import/reader/global_settings.h"
#include "vector_import/shapes/path_element.h"

namespace {

// A mix of every command kind, absolute and relative, in compact and spaced spellings.
std::string MakePath(int segments) {
    // A sign or a second point ends a number without a separator: "l-.5.5" is the pair -0.5, 0.5.
    static const char* const PIECES[] = {"L10.5,-3.25", "l-.5.5",       "H12",  "v-4e-1",          "C1 2 3 4 5 6",
                                         "s1-2 3-4",    "Q1.5 2.5 3 4", "t5 6", "A5 5 30 0 1 9 9", "a2,3 0 1,0 -4,1"};
    std::string d = "M0 0";
    for (int i = 0; i < segments; ++i) {
        d += ' ';
        d += PIECES[i % 10];
        // 997 shares no factor with 10, so the close moves through the command kinds: after the Q
        // at i = 996, after the v at i = 1993. Each m starts a new subpath, 13 in all for 12500
        // segments.
        if (i % 997 == 996) d += " Z m1 1";
    }
    return d;
}

void BM_ParsePathData(benchmark::State& state) {
    Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    const std::string d = MakePath(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Fresh each iteration, so no subpaths pile up; its construction and destruction are timed
        // too.
        Meshform::PathElement path;
        path.ParseControlPoints(d);
        benchmark::DoNotOptimize(path.subPaths.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.size()));
}
// Steps between the ends are powers of two: 12500, 16384, 32768, 65536, 131072, 200000.
// Complexity() only reports the best-fitting curve; growth above linear does not fail the run.
BENCHMARK(BM_ParsePathData)->RangeMultiplier(2)->Range(12500, 200000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_ParseAndFlattenPath(benchmark::State& state) {
    Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    const std::string d = MakePath(static_cast<int>(state.range(0)));
    const ImportSettings options;
    for (auto _ : state) {
        Meshform::PathElement path;
        path.ParseControlPoints(d);
        // The parse is timed too, so flattening alone is the difference from BM_ParsePathData at
        // the same size.
        benchmark::DoNotOptimize(path.BuildShape(options).size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseAndFlattenPath)
    ->RangeMultiplier(2)
    ->Range(12500, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
