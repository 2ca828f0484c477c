// The UI's per-frame work on the CPU: layout plus building the draw list, for a screen of about 500
// elements at rest and while its list scrolls, and for the gallery screen (whose draw commands are
// the draw calls the GL renderer makes). Counts heap allocations per frame too.
#include <benchmark/benchmark.h>

#include "allocation_counter.h"

#include <cstdlib>
#include <new>
#include <string>

#include "app/svg_sprites.h"
#include "app/ui_gallery.h"
#include "platform/core/file_system.h"
#include "platform/core/screen.h"
#include "platform/runtime/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_system.h"

namespace {

RectTransform* Element(const std::string& name, SceneObject* parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
    SceneObject* o = Scene::Current().CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->sizeDelta = size;
    rt->SetAnchoredPosition(pos);
    return rt;
}

// A header of 20 buttons with labels and a masked list of 152 rows (panel, icon, label): 501
// elements, about 60 rows on screen at a time.
RectTransform* BuildScreen() {
    SceneObject* canvas = Scene::Current().CreateObject("Screen");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    for (int i = 0; i < 20; ++i) {
        RectTransform* b = Element("Button" + std::to_string(i), canvas, {0, 1}, {20 + 52.0f * i, -20}, {48, 48});
        b->gameObject->AddComponent<Image>();
        b->gameObject->AddComponent<Button>();
        auto* label = Element("Label", b->gameObject, {0.5f, 0.5f}, {0, 0}, {48, 48})->gameObject->AddComponent<Text>();
        label->text = std::to_string(i + 1);
        label->style.size = 28;
    }
    RectTransform* list = Element("List", canvas, {0.5f, 0}, {0, 0}, {1080, 1700});
    list->gameObject->AddComponent<RectMask>();
    auto* scroll = list->gameObject->AddComponent<ScrollView>();
    scroll->horizontal = false;
    RectTransform* content = Element("Content", list->gameObject, {0.5f, 1}, {0, 0}, {1080, 152 * 30.0f});
    scroll->content = content;
    for (int i = 0; i < 152; ++i) {
        RectTransform* row =
            Element("Row" + std::to_string(i), content->gameObject, {0.5f, 1}, {0, -30.0f * i}, {1000, 28});
        row->gameObject->AddComponent<Image>()->color = {0.2f, 0.2f, 0.3f, 1};
        Element("Icon", row->gameObject, {0, 0.5f}, {4, 0}, {24, 24})->gameObject->AddComponent<Image>();
        auto* label =
            Element("Label", row->gameObject, {0, 0.5f}, {40, 0}, {900, 28})->gameObject->AddComponent<Text>();
        label->text = "Row " + std::to_string(i + 1);
        label->style.size = 24;
    }
    return content;
}

void BM_Screen500(benchmark::State& state) {
    const bool scrolling = state.range(0) != 0;
    Engine::Instance().Reset();
    Screen::width = 1080;
    Screen::height = 1920;
    RectTransform* content = BuildScreen();
    UiDrawList list;
    // Once through the whole span first: every row's text laid out, every buffer grown.
    for (float y = 0; y <= 607; y += 7) {
        content->SetAnchoredPosition({0, y});
        UiSystem::Instance().BuildDrawList(list);
    }
    content->SetAnchoredPosition({0, 0});
    UiSystem::Instance().BuildDrawList(list);
    float y = 0;
    const size_t before = allocations;
    const auto computed = UiSystem::Instance().rectsComputed;
    for (auto _ : state) {
        if (scrolling) {
            y = y > 600 ? 0 : y + 7;
            content->SetAnchoredPosition({0, y});
        }
        UiSystem::Instance().BuildDrawList(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["elements"] = static_cast<double>(UiSystem::Instance().DrawOrder().size());
    state.counters["rects_per_frame"] = benchmark::Counter(
        static_cast<double>(UiSystem::Instance().rectsComputed - computed), benchmark::Counter::kAvgIterations);
    state.counters["commands"] = static_cast<double>(list.commands.size());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
    Engine::Instance().Reset();
}
BENCHMARK(BM_Screen500)->Arg(0)->Arg(1)->ArgName("scrolling")->Unit(benchmark::kMicrosecond);

// The whole gallery (3,000 list elements among them), at rest, at 540 x 960.
void BM_GalleryFrame(benchmark::State& state) {
    Engine::Instance().Reset();
    Screen::width = 540;
    Screen::height = 960;
    FileSystem::SetAssetsFolder(SHARDLUME_ASSETS);
    std::string error;
    if (!SvgSprites::Install(error) || !UiGallery::Build(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    UiDrawList list;
    for (int i = 0; i < 3; ++i) UiSystem::Instance().BuildDrawList(list);
    const size_t before = allocations;
    for (auto _ : state) {
        UiSystem::Instance().BuildDrawList(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["draw_calls"] = static_cast<double>(list.commands.size());
    state.counters["elements"] = static_cast<double>(UiSystem::Instance().DrawOrder().size());
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
    Engine::Instance().Reset();
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMicrosecond);

// One label of a category button, 400 x 60 in a mask of its size, whose title is `bytes` long and
// does not wrap: a frame costs what the glyphs that show cost, not the whole title.
void BM_LongLabelFrame(benchmark::State& state) {
    Engine::Instance().Reset();
    Screen::width = 1080;
    Screen::height = 1920;
    SceneObject* canvas = Scene::Current().CreateObject("Screen");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    RectTransform* button = Element("Button", canvas, {0.5f, 0.5f}, {0, 0}, {400, 60});
    button->gameObject->AddComponent<RectMask>();
    auto* label =
        Element("Label", button->gameObject, {0.5f, 0.5f}, {0, 0}, {400, 60})->gameObject->AddComponent<Text>();
    label->text.clear();
    for (int i = 0; label->text.size() < static_cast<size_t>(state.range(0)); ++i)
        label->text += "Seaside " + std::to_string(i) + " ";
    label->style.size = 32;
    label->style.wrap = false;
    UiDrawList list;
    UiSystem::Instance().BuildDrawList(list);  // laid out once
    for (auto _ : state) {
        UiSystem::Instance().BuildDrawList(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["glyphs_drawn"] = static_cast<double>(list.vertices.size() / 4);
    Engine::Instance().Reset();
}
BENCHMARK(BM_LongLabelFrame)->Arg(4096)->Arg(1 << 20)->ArgName("bytes")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
