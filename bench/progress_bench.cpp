// The player's progress files: a resume point of a large picture saved (read again, merged, written
// and flushed, as every few seconds of play), and a home's progress exported and imported.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "catalogue/global_data.h"
#include "catalogue/resume_points.h"
#include "game/services/progress_transfer.h"
#include "platform/core/file_system.h"
#include "platform/core/settings_store.h"

namespace {

namespace fs = std::filesystem;

struct Home {
    fs::path path = fs::temp_directory_path() / ("shardlume-bench-" + std::to_string(std::random_device()()));
    Home() {
        fs::create_directories(path / "data");
        FileSystem::SetFolders((path / "data").string(), (path / "cache").string());
        GlobalData::ResetForTests();
        SettingsStore::Reload();
    }
    ~Home() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

ResumePoint Point(int32_t id, size_t pieces) {
    ResumePoint p;
    p.itemID = id;
    std::mt19937 random(id);
    std::uniform_real_distribution<float> depth(-1, 1);
    for (size_t i = 0; i < pieces; ++i) p.depths.push_back(depth(random));
    return p;
}

// One save of a picture's point beside 20 other half-played pictures of 2,000 pieces.
void BM_ResumeSave(benchmark::State& state) {
    const Home home;
    for (int i = 0; i < 20; ++i) ResumePoints::Save(Point(i, 2000));
    ResumePoint playing = Point(99, static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        playing.savedAt = ResumePoints::Now();
        benchmark::DoNotOptimize(ResumePoints::Save(playing));
    }
}
BENCHMARK(BM_ResumeSave)->Arg(300)->Arg(22000)->Unit(benchmark::kMillisecond);

// A home of 1,000 finished pictures and 20 resume points, exported and imported into itself.
void BM_ExportImport(benchmark::State& state) {
    const Home home;
    GlobalData::InitGlobalData();
    std::vector<int32_t> finished(1000);
    for (int i = 0; i < 1000; ++i) finished[i] = i;
    GlobalData::AddFinished(finished);
    for (int i = 0; i < 20; ++i) ResumePoints::Save(Point(i, 2000));
    for (auto _ : state) {
        const std::string file = ProgressTransfer::Export();
        benchmark::DoNotOptimize(ProgressTransfer::Import(file));
    }
}
BENCHMARK(BM_ExportImport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
