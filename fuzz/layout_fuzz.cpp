// A layout file's text in, a screen built from it, laid out and drawn: a bad file may be refused
// with a message, but nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/runtime/engine.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace {

// The setup sits in a static's initializer, so it runs once, on the first input, and later calls
// only return the path. The process id in the name keeps fuzzers running side by side from
// overwriting each other's fuzz.json.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        const auto f = std::filesystem::temp_directory_path() / ("shardlume-layout-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(f / "ui");
        FileSystem::SetAssetsFolder(f.string());
        Log::SetSink([](Log::Severity, std::string_view) {});
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = Folder() / "ui" / "fuzz.json";
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before the layout is read.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<long>(size));
    // Each input is written under the same file name, so a layout cached from the previous one
    // must not answer for it.
    UiLayout::ClearCache();
    SceneObject* canvas = Scene::Current().CreateObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    std::string error;
    // The result is ignored on purpose: a refused file is a valid outcome, and the canvas is still
    // drawn and stepped.
    UiLayout::Instantiate("fuzz.json", canvas, error);
    UiDrawList list;
    UiSystem::Instance().BuildDrawList(list);
    Engine::Instance().Step(1.0 / 60);
    UiSystem::Instance().BuildDrawList(list);
    Engine::Instance().Reset();
    return 0;
}
