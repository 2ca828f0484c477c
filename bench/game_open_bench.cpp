// Opening a picture on the game screen, files cached, on the headless engine: from the load of the
// screen (the tap, record in hand) to the first frame in which the cloud of pieces stands, for a
// picture of 3,000 and of 21,844 triangles. Frames run back to back, so the cover's designed waits
// (0.3 s + 0.5 s and a few frames of the rules' load) cost only their frames' work, not their time;
// the time counted is the work: the frames, the thumbnail's decoding, the one import, the cloud's build.
// Drawing is not in it (desktop_cloud_bench draws the cloud). A second figure: the one frame that
// imports and builds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "app/svg_sprites.h"
#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "picture_generator.h"
#include "platform/core/file_system.h"
#include "platform/core/screen.h"
#include "platform/image/png_encoder.h"
#include "platform/runtime/engine.h"
#include "screens/game_screen/game_controller.h"
#include "vector_import/reader/global_settings.h"

namespace {

constexpr double STEP = 1.0 / 60;

struct Folder {
    std::filesystem::path path;
    Folder() {
        path = std::filesystem::temp_directory_path() / ("shardlume-bench-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void BM_OpenCachedPicture(benchmark::State& state) {
    const int triangles = static_cast<int>(state.range(0));
    Folder folder;
    FileSystem::SetFolders((folder.path / "data").string(), (folder.path / "cache").string());
    FileSystem::SetAssetsFolder(SHARDLUME_ASSETS);
    Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    Engine::Instance().Reset();
    Screen::width = 540;
    Screen::height = 960;
    std::string error;
    if (!SvgSprites::Install(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    GameData record;
    record.itemID = 9;
    FileSystem::WriteAllText(FileSystem::DataPath(record.GetMapUrl()), MakeLowPolyPicture(triangles));
    std::vector<uint8_t> rgba(512 * 512 * 4, 180);
    FileSystem::WriteAllBytes(FileSystem::DataPath(record.GetThumbUrl()), PngEncoder::EncodeRgba(512, 512, rgba));
    Engine::Instance().RegisterScreen(GameScreen::INDEX, [] {
        std::string e;
        GameScreen::Build(e);
    });

    double longestFrame = 0;
    int pieces = 0;
    for (auto _ : state) {
        GlobalGameState::ResetForTests();
        GlobalData::ResetForTests();
        GlobalGameState::pickedItem = record;
        longestFrame = 0;
        const auto start = std::chrono::steady_clock::now();
        Engine::Instance().LoadScreen(GameScreen::INDEX);
        for (int frame = 0; frame < 600; ++frame) {
            const auto before = std::chrono::steady_clock::now();
            Engine::Instance().Step(STEP);
            longestFrame = std::max(longestFrame,
                                    std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
            const GameController* game = GameController::instance;
            if (game && game->rotationCenter && game->rotationCenter->meshCount() > 0) break;
        }
        // The first frame of the played-in cloud.
        Engine::Instance().Step(STEP);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        pieces = GameController::instance ? GameController::instance->rotationCenter->meshCount() : 0;
    }
    if (pieces != triangles) state.SkipWithError("wrong piece count");
    state.counters["pieces"] = pieces;
    state.counters["longest_frame_ms"] = longestFrame * 1000;
    Engine::Instance().Reset();
}
BENCHMARK(BM_OpenCachedPicture)->Arg(3000)->Arg(21844)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
