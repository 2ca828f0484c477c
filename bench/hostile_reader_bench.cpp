// Pictures built to stall or swell the import: long transform lists, doubling chains of `use`, half a
// million empty groups. Each must end (or fail with its message) in well under a second; the groups'
// peak memory is measured in a child process, whose high-water mark is its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hostile_pictures.h"
#include "import_loop.h"
#include "platform/core/log.h"
#include "vector_import/attributes/transform_attributes.h"
#include "vector_import/mesh/runtime_import.h"
#include "vector_import/reader/global_settings.h"
#include "vector_import/reader/meshform_importer.h"

namespace {

// Default import settings, and no log: the refused pictures would print their reason every run.
void QuietImport() {
    Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    Log::SetSink([](Log::Severity, std::string_view) {});
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

std::string HostileList(int which) {
    const std::string ones(10000, '1');
    switch (which) {
        case 0: return "scale(" + ones + "e)";
        case 1: return "translate(" + ones + "-5)";
        case 2: return std::string(40000, 'a') + "(1x";
        case 3: return Repeat("scale(1 ", 10000);
        default: return Repeat("translate(1) ", 10000);
    }
}

void BM_HostileTransformList(benchmark::State& state) {
    const std::string list = HostileList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<Matrix> out;
        benchmark::DoNotOptimize(Meshform::TransformAttributes::ParseTransform(list, out));
    }
    state.counters["bytes"] = static_cast<double>(list.size());
}
// 0 scale(1x10000 e), 1 translate(1x10000 -5), 2 40,000 letters, 3 10,000 open commands, 4 10,000 commands
BENCHMARK(BM_HostileTransformList)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

std::string DoublingPicture(int which) {
    const std::string triangle = "<polygon points='0,0 1,0 0,1'/>";
    switch (which) {
        case 0:  // a clipped circle under 15 levels: 32,768 visits, clipped away, and one triangle
            return "<svg><defs><clipPath id='c'><circle cx='1000' cy='1000' r='1000'/></clipPath>" +
                   DoublingUse("<circle id='a0' cx='5000' cy='5000' r='5' clip-path='url(#c)'/>", 15) +
                   "</defs><use xlink:href='#a15'/>" + triangle + "</svg>";
        case 1:  // a stencil made of 32,768 equal circles
            return "<svg><defs>" + DoublingUse("<circle id='a0' cx='5' cy='5' r='5'/>", 15) +
                   "<clipPath id='c'><use xlink:href='#a15'/></clipPath></defs>"
                   "<rect width='10' height='10' clip-path='url(#c)'/>" +
                   triangle + "</svg>";
        case 3:  // the clipped circle moved a little at every level: nothing to reuse, over the clipping limit
            return "<svg><defs><clipPath id='c'><circle cx='1000' cy='1000' r='1000'/></clipPath>" +
                   DoublingUse("<circle id='a0' cx='5000' cy='5000' r='5' clip-path='url(#c)'/>", 15,
                               " transform='translate(0.001)'") +
                   "</defs><use xlink:href='#a15'/>" + triangle + "</svg>";
        case 2:  // 32,768 clipped circles drawn: past the vertex limit
            return "<svg><defs><clipPath id='c'><rect width='5' height='5'/></clipPath>" +
                   DoublingUse("<circle id='a0' cx='5' cy='5' r='5' clip-path='url(#c)'/>", 15) +
                   "</defs><use xlink:href='#a15'/></svg>";
    }
    return "";
}

void BM_DoublingUse(benchmark::State& state) {
    QuietImport();
    const std::string svg = DoublingPicture(static_cast<int>(state.range(0)));
    ImportEachIteration(state, svg);
}
// 0 clipped circle, 1 stencil of equal copies, 2 over the vertex limit, 3 moved copies over the clipping limit
BENCHMARK(BM_DoublingUse)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// 2 MB of `<g/>`, read as the game reads it (arg 0) and as the picture makers' check does, with one
// layer document per top-level group (arg 1). The import runs in a child process, so that the
// reported peak is that one import's.
void BM_EmptyGroupsPeakMemory(benchmark::State& state) {
    const bool layers = state.range(0) == 1;
    const std::string svg = EmptyGroups(500000);
    double peakMb = 0;
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            QuietImport();
            if (layers) {
                Meshform::MeshformImporter importer(svg, "");
                importer.readLayerDocuments = true;
                importer.Import();
                _exit(importer.svgDocumentLayers.size() == 500000 ? 0 : 1);
            }
            std::shared_ptr<Meshform::Mesh> mesh;
            std::optional<std::vector<MeshObject>> list;
            RuntimeImport::CreateMesh(svg, mesh, list);
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the import did not finish");
        peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    }
    state.counters["peak_rss_mb"] = peakMb;
}
BENCHMARK(BM_EmptyGroupsPeakMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
