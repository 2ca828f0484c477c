// The whole import as the game runs it: SVG text to one MeshObject per triangle; and its first half
// alone (the text read into the element tree), so that reading and building can be told apart.
#include <benchmark/benchmark.h>

#include "import_loop.h"
#include "picture_generator.h"
#include "vector_import/mesh/runtime_import.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/reader/meshform_importer.h"

namespace {

void BM_CreateMesh(benchmark::State& state) {
    Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    const int triangles = static_cast<int>(state.range(0));
    const std::string svg = MakeLowPolyPicture(triangles);
    if (ImportEachIteration(state, svg) != static_cast<size_t>(triangles)) state.SkipWithError("wrong piece count");
}
BENCHMARK(BM_CreateMesh)->Arg(3000)->Arg(21844)->Unit(benchmark::kMillisecond);

// Reading only: XML, element tree, attributes (and the tree's destruction), without triangulation
// or pieces.
void BM_ReadDocument(benchmark::State& state) {
    Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    const std::string svg = MakeLowPolyPicture(static_cast<int>(state.range(0)));
    size_t elements = 0;
    for (auto _ : state) {
        Meshform::MeshformImporter importer(svg, "");
        importer.Import();
        elements = importer.document ? importer.document->rootElement->children.size() : 0;
        benchmark::DoNotOptimize(elements);
    }
    if (elements != 1) state.SkipWithError("the picture's group is missing");
}
BENCHMARK(BM_ReadDocument)->Arg(3000)->Arg(21844)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
