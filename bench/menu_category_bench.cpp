// A tap on another category of the menu's bar whose list is cached (its cache file fresh), on the
// headless engine with the game's own layouts and the demo catalogue: the frames from the tap to
// the first frame that shows the new category's first cell, and the time of that work. The goal is
// one frame. Frames run back to back (a fixed step of 1/60 s), so the figure is the work, not a wait.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/svg_sprites.h"
#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "platform/core/clock.h"
#include "platform/core/file_system.h"
#include "platform/core/screen.h"
#include "platform/core/settings_store.h"
#include "platform/input/pointer.h"
#include "platform/runtime/engine.h"
#include "platform/ui/ui_dump.h"
#include "screens/menu/main_menu.h"
#include "temp_folder.h"
#include "vector_import/reader/global_settings.h"

namespace {

constexpr double STEP = 1.0 / 60;
constexpr const char* BAR = "MainMenu/TopPanel/CategoryBar/Content/Category";

// Frames until `done`, at most `limit`; the count, or -1.
template <typename Done>
int StepUntil(Done done, int limit = 600) {
    for (int frame = 1; frame <= limit; ++frame) {
        Engine::Instance().Step(STEP);
        if (done()) return frame;
    }
    return -1;
}

bool Tap(const std::string& name) {
    const auto at = UiDump::TapTarget(name);
    if (!at) return false;
    Pointer::Queue({Pointer::EventKind::Down, *at});
    Pointer::Queue({Pointer::EventKind::Up, *at});
    return true;
}

// The category at `index` is selected and the list shows its first picture.
bool Shows(int index) {
    const MainMenuController* menu = MainMenuController::instance;
    if (!menu || !menu->verticalListView || GlobalGameState::selectedCategoryIndex != index) return false;
    const auto& slots = menu->verticalListView->listItemPositions;
    const auto& data = menu->verticalListView->listGameData;
    return !slots.empty() && slots[0].go && !data.empty() && !GlobalData::ListGameData.empty() &&
           data[0].itemID == GlobalData::ListGameData[0].itemID;
}

void BM_SwitchToACachedCategory(benchmark::State& state) {
    TempFolder folder;
    FileSystem::SetFolders((folder.path / "data").string(), (folder.path / "cache").string());
    FileSystem::SetAssetsFolder(SHARDLUME_ASSETS);
    Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    Clock::SetToday(DateTime{2026, 12, 23});
    Engine::Instance().Reset();
    Screen::width = 540;
    Screen::height = 960;
    SettingsStore::Reload();
    SettingsStore::SetInt("TUT_COMPLETED_KEY", 1);
    GlobalGameState::ResetForTests();
    GlobalData::ResetForTests();
    std::string error;
    if (!SvgSprites::Install(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Engine::Instance().RegisterScreen(MainMenuScreen::INDEX, [] {
        std::string e;
        MainMenuScreen::Build(e);
    });
    Engine::Instance().LoadScreen(MainMenuScreen::INDEX);
    if (StepUntil([] { return UiDump::Tappable("MainMenu/PnlBottom/BottomMenu/Library") && Shows(0); }) < 0) {
        state.SkipWithError("the menu never became interactive");
        return;
    }
    // Each category once, so that its list is in its cache file.
    for (int index : {1, 2}) {
        if (!Tap(std::string(BAR) + std::to_string(index)) || StepUntil([index] { return Shows(index); }) < 0) {
            state.SkipWithError("a category did not load");
            return;
        }
    }
    for (int index : {1, 2}) {
        if (!FileSystem::Exists(FileSystem::DataPath(GlobalData::ListCategory.at(index).GetFileName()))) {
            state.SkipWithError("a category's list is not in its cache file");
            return;
        }
    }
    int target = 1;
    double frames = 0, longest = 0;
    for (auto _ : state) {
        Tap(std::string(BAR) + std::to_string(target));
        const auto start = std::chrono::steady_clock::now();
        const int took = StepUntil([target] { return Shows(target); });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (took < 0) {
            state.SkipWithError("the list never showed the category");
            return;
        }
        frames += took;
        longest = std::max(longest, seconds);
        state.SetIterationTime(seconds);
        target = target == 1 ? 2 : 1;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["longest_ms"] = longest * 1000;
    Engine::Instance().Reset();
    Clock::UseSystemTime();
}

}  // namespace

BENCHMARK(BM_SwitchToACachedCategory)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
