#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "build_support.h"
#include "compose.h"
#include "vector_import/reader/global_settings.h"

namespace {

using namespace CatalogueBuild;

// One demo scene from its file to the low-poly text, with the art packages that ./x installs
// (the icon set is read once, as a folder of scenes does).
void BM_ComposeDemoScene(benchmark::State& state, const char* scene) {
    const std::filesystem::path art = SHARDLUME_ART_DIR, file = std::string(SHARDLUME_SCENES) + "/" + scene;
    if (!std::filesystem::is_directory(art / "node_modules")) {
        state.SkipWithError("the art packages are not installed (./x catalogue installs them)");
        return;
    }
    auto settings = std::make_shared<Meshform::GlobalSettings>();
    settings->levelOfLog = Meshform::LogLevel::ERRORS;
    Meshform::GlobalSettings::current = settings;
    ArtShelf shelf{art};
    const Scene s = ReadScene(ReadFile(file), file.string());
    for (auto _ : state) {
        std::string svg = ComposeScene(s, shelf, file.string());
        benchmark::DoNotOptimize(svg);
    }
    state.counters["pieces"] = s.pieces;
}
BENCHMARK_CAPTURE(BM_ComposeDemoScene, lion_1300, "animals/lion.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComposeDemoScene, monkey_2600, "animals/monkey.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComposeDemoScene, coral_21844, "sea/coral.json")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
