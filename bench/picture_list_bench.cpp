// The picture list scrolled at speed over 10,000 pictures whose thumbnails lie in the cache folder:
// CPU per frame of the engine's step (the list's window walk, new cells, thumbnail tasks reading
// and decoding their files, the scroll view), with the most active cells and the peak of texture
// memory held by cells over the whole run, end to end and back.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "app/svg_sprites.h"
#include "catalogue/global_data.h"
#include "platform/core/file_system.h"
#include "platform/core/screen.h"
#include "platform/image/png_encoder.h"
#include "platform/runtime/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_system.h"
#include "screens/menu/picture_list.h"

namespace {

constexpr int PICTURES = 10000;
constexpr float UNITS_PER_FRAME = 260;  // a hard fling: half a row of two every frame at 60 fps
constexpr double DT = 1.0 / 60;

struct Setup {
    std::filesystem::path folder;
    VerticalListViewController* list = nullptr;
    ScrollView* scroll = nullptr;
    SceneObject* content = nullptr;
};

Setup Build() {
    Setup s;
    std::random_device random;
    s.folder = std::filesystem::temp_directory_path() / ("shardlume-list-bench-" + std::to_string(random()));
    std::filesystem::create_directories(s.folder / "data");
    Engine::Instance().Reset();
    Screen::width = 540;
    Screen::height = 960;
    FileSystem::SetAssetsFolder(SHARDLUME_ASSETS);
    FileSystem::SetFolders((s.folder / "data").string(), (s.folder / "cache").string());
    GlobalData::ResetForTests();
    std::string error;
    SvgSprites::Install(error);
    // Thumbnails of 128 x 128 in the cache, as a download leaves them.
    std::vector<uint8_t> rgba(128 * 128 * 4);
    std::vector<GameData> data;
    for (int i = 0; i < PICTURES; ++i) {
        for (size_t p = 0; p < rgba.size(); p += 4) {
            rgba[p] = static_cast<uint8_t>(i * 7 + p);
            rgba[p + 1] = static_cast<uint8_t>(i * 13);
            rgba[p + 2] = static_cast<uint8_t>(p >> 6);
            rgba[p + 3] = 255;
        }
        if (i < 64)
            FileSystem::WriteAllBytes(FileSystem::DataPath("thumb_" + std::to_string(i)),
                                      PngEncoder::EncodeRgba(128, 128, rgba));
        else
            std::filesystem::copy_file(FileSystem::DataPath("thumb_" + std::to_string(i % 64)),
                                       FileSystem::DataPath("thumb_" + std::to_string(i)));
        GameData g;
        g.itemID = i;
        g.itemKind = i % 50 == 0 ? GameData::ITEM_KIND_MONTH : GameData::ITEM_KIND_FREE_MEDIUM;
        g.day = i % 30 + 1;
        g.isFinished = true;
        data.push_back(g);
    }
    SceneObject* root = UiLayout::Instantiate("picture_list.json", nullptr, error);
    s.content = UiLayout::Find(root, "List/Content");
    s.scroll = UiLayout::Find<ScrollView>(root, "List");
    s.scroll->movement = ScrollView::Movement::Unrestricted;
    s.list = s.content->AddComponent<VerticalListViewController>();
    Engine::Instance().Step(DT);
    s.list->PrepareListGameData(data, 50);
    s.list->EnableScrollHandler();
    return s;
}

void BM_ListScrolledAtSpeed(benchmark::State& state) {
    Setup s = Build();
    const float end = static_cast<float>(s.list->totalItemHeight - s.list->viewPortHeight);
    float direction = 1;
    size_t peakBytes = 0, peakActive = 0, peakWindow = 0, frames = 0, trips = 0;
    for (auto _ : state) {
        float y = s.content->localPosition.y + direction * UNITS_PER_FRAME;
        if (y >= end || y <= 0) {
            y = std::clamp(y, 0.0f, end);
            direction = -direction;
            ++trips;
        }
        s.content->localPosition.y = y;
        s.scroll->velocity.y = direction * UNITS_PER_FRAME / static_cast<float>(DT);
        Engine::Instance().Step(DT);
        state.PauseTiming();
        s.scroll->StopMovement();
        peakBytes = std::max(peakBytes, s.list->TextureBytes());
        peakActive = std::max(peakActive, s.list->ActiveCellCount());
        peakWindow =
            std::max(peakWindow, static_cast<size_t>(s.list->lastVisibleIndex - s.list->firstVisibleIndex + 1));
        ++frames;
        state.ResumeTiming();
    }
    state.counters["peak_texture_MiB"] = static_cast<double>(peakBytes) / (1 << 20);
    state.counters["peak_active_cells"] = static_cast<double>(peakActive);
    state.counters["peak_window_slots"] = static_cast<double>(peakWindow);
    state.counters["cells_made"] = static_cast<double>(s.list->CellCount());
    state.counters["end_to_end_trips"] = static_cast<double>(trips);
    Engine::Instance().Reset();
    std::error_code ignored;
    std::filesystem::remove_all(s.folder, ignored);
}

}  // namespace

// Frames enough to run the 10,000 pictures (about 2.6 million units) end to end and back.
BENCHMARK(BM_ListScrolledAtSpeed)->Unit(benchmark::kMillisecond)->Iterations(20000);
BENCHMARK_MAIN();
