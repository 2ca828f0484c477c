/*
 * Gives screen tests a clean engine, the real assets and backends that record sounds and opened
 * addresses. SetUp points the global file, settings and layout services at the folders for this
 * test, and TearDown resets the engine before it takes the backends away. Time passes only in
 * calls to Step, made by Run and Tap or by the test itself.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/svg_sprites.h"
#include "platform/audio/audio.h"
#include "platform/core/file_system.h"
#include "platform/core/screen.h"
#include "platform/core/settings_store.h"
#include "platform/input/pointer.h"
#include "platform/os/open_url.h"
#include "platform/runtime/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/events.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_dump.h"
#include "platform/ui/ui_system.h"
#include "temp_folder.h"

// The game's own layouts and sounds on the headless backend, at a fixed step, with the settings
// store in a fresh data folder and sound and opened addresses recorded.
class ScreensTest : public ::testing::Test {
protected:
    static constexpr double DT = 0.02;

    void SetUp() override {
        Engine::Instance().Reset();
        UiEvents::Reset();
        Screen::width = 540;
        Screen::height = 960;
        Canvas::tablet = false;
        previousAssets = FileSystem::AssetsFolder();
        FileSystem::SetAssetsFolder(SHARDLUME_ASSETS);
        FileSystem::SetFolders((data.path / "data").string(), (data.path / "cache").string());
        SettingsStore::Reload();
        // Cached layouts could come from another assets folder.
        UiLayout::ClearCache();
        std::string error;
        ASSERT_TRUE(SvgSprites::Install(error)) << error;
        auto recording = std::make_unique<RecordingAudio>();
        // The raw pointer is kept before ownership moves to Audio; it is good until TearDown
        // replaces the backend.
        audio = recording.get();
        Audio::SetBackend(std::move(recording));
        auto opener = std::make_unique<RecordingUrlOpener>();
        opened = opener.get();
        Application::SetUrlOpener(std::move(opener));
    }
    void TearDown() override {
        Engine::Instance().Reset();
        Audio::SetBackend(nullptr);
        Application::SetUrlOpener(nullptr);
        FileSystem::SetAssetsFolder(previousAssets);
        SettingsStore::Reload();
    }

    static SceneObject* MakeCanvas() {
        SceneObject* o = Scene::Current().CreateObject("Screen");
        o->AddComponent<RectTransform>();
        o->AddComponent<Canvas>();
        return o;
    }
    static void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.5 s is 25 frames even if the division lands
        // just below.
        for (int i = 0, n = static_cast<int>(seconds / DT + 0.5); i < n; ++i) Engine::Instance().Step(DT);
    }
    // A press and release on the element's centre, as a finger does it.
    static void Tap(SceneObject* element) {
        // The box is read from the last layout, so an element just made or moved needs one first.
        UiSystem::Instance().Layout();
        const auto& box = RectTransform::Of(element)->layout().screenBox;
        const glm::vec2 at = (box.min + box.max) * 0.5f;
        // Press and release go in separate frames. A box from (100, 200) to (300, 260) is tapped
        // at (200, 230).
        Pointer::Queue({Pointer::EventKind::Down, at});
        Engine::Instance().Step(DT);
        Pointer::Queue({Pointer::EventKind::Up, at});
        Engine::Instance().Step(DT);
    }
    int Effects(const std::string& clip) const {
        int n = 0;
        for (const auto& p : audio->played) n += !p.music && p.clip == clip;
        return n;
    }

    TempFolder data;
    std::string previousAssets;
    RecordingAudio* audio = nullptr;
    RecordingUrlOpener* opened = nullptr;
};
