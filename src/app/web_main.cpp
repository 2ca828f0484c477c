// shardlume in a browser page: the plain launch of a phone (the tutorial on a first visit, then the
// main menu) on the catalogue served beside the page. The page's script (web/shell.js) mounts the
// data folder from IndexedDB before this runs and passes the page's query as flags: --catalogue
// BASE, --today yyyyMMdd, --set KEY=VALUE, --seed N, --tutorial-index K (every game starts from that
// tutorial picture's orientation, for tests), --puzzle FILE.svg (that one picture alone, as the
// desktop's flag) and a bonus link.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/launch_flags.h"
#include "app/puzzle_screen.h"
#include "app/svg_sprites.h"
#include "game/game_state.h"
#include "game/services/app_services.h"
#include "platform/audio/audio.h"
#include "platform/backends/sdl_gl/desktop_services.h"
#include "platform/backends/sdl_gl/sdl_audio.h"
#include "platform/backends/sdl_gl/sdl_url_opener.h"
#include "platform/backends/web/web_backend.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/settings_store.h"
#include "platform/os/deep_link.h"
#include "platform/runtime/engine.h"
#include "platform/ui/canvas.h"
#include "platform/util/util.h"
#include "screens/game_screen/game_controller.h"
#include "screens/game_screen/tut_controller.h"
#include "screens/menu/main_menu.h"
#include "vector_import/reader/global_settings.h"

namespace {

// The page keeps the data folder in IndexedDB: every change is stored there (web/shell.js).
void StoreDataFolder() {
    EM_ASM({
        if (Module.shardlumeStore) Module.shardlumeStore();
    });
}

void InstallServices() {
    Application::SetUrlOpener(std::make_unique<SdlUrlOpener>());
    Gallery::SetBackend(std::make_unique<DesktopGallery>());
    ShareSheet::SetBackend(std::make_unique<DesktopShareSheet>());
    Clipboard::SetBackend(std::make_unique<SdlClipboard>());
    Notifications::SetBackend(std::make_unique<DesktopNotifications>());
    SocialKit::SetBackend(std::make_unique<DesktopSocialKit>());
}

// The page's flags; false (logged) on one that does not read.
bool TakeFlags(int argc, char** argv, std::string& link) {
    std::vector<std::string> rest(argv + 1, argv + argc);
    LaunchFlags flags;
    std::string error;
    if (!LaunchFlags::Take(rest, flags, error) || !flags.Apply(nullptr, error) || !flags.WriteSettings(error)) {
        Log::Error("shardlume: " + error);
        return false;
    }
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--seed" && i + 1 < rest.size()) {
            Random::Seed(static_cast<unsigned>(std::strtoul(rest[++i].c_str(), nullptr, 10)));
        } else if (rest[i] == "--puzzle" && i + 1 < rest.size()) {
            PuzzleScreen::pictures = {rest[++i]};
        } else if (rest[i] == "--tutorial-index" && i + 1 < rest.size()) {
            GameController::startOrientation = std::atoi(rest[++i].c_str());
        } else if (link.empty() && !rest[i].starts_with("-")) {
            link = rest[i];
        } else {
            Log::Error("shardlume: unknown flag " + rest[i]);
            return false;
        }
    }
    return true;
}

// Outlives main(): the builders run again on every screen change.
std::string layoutError;

void RegisterScreens() {
    if (!PuzzleScreen::pictures.empty()) {
        Engine::Instance().RegisterScreen(0, PuzzleScreen::Build);
        return;
    }
    Engine::Instance().RegisterScreen(MainMenuScreen::INDEX, [] {
        if (!MainMenuScreen::Build(layoutError)) Log::Error(layoutError);
    });
    Engine::Instance().RegisterScreen(GameScreen::INDEX, [] {
        if (!GameScreen::Build(layoutError)) Log::Error(layoutError);
    });
    Engine::Instance().RegisterScreen(TutorialScreen::INDEX, [] {
        if (!TutorialScreen::Build(layoutError)) Log::Error(layoutError);
    });
}

}  // namespace

int main(int argc, char** argv) {
    Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    FileSystem::SetFolders("/data", "/cache");
    FileSystem::SetAssetsFolder("/assets");
    FileSystem::SetChangeHook(StoreDataFolder);
    std::string link;
    if (!TakeFlags(argc, argv, link)) return 2;
    static WebBackend backend;
    std::string error;
    if (!backend.Open(error)) {
        Log::Error("shardlume: " + error);
        return 1;
    }
    Audio::SetBackend(std::make_unique<DeferredAudio>());
    InstallServices();
    Canvas::tablet = Util::IsTablet();
    if (!SvgSprites::Install(error)) {
        Log::Error("shardlume: " + error);
        return 1;
    }
    RegisterScreens();
    if (std::string servicesError; !AppServices::Start(servicesError)) Log::Warning(servicesError);
    int first = MainMenuScreen::INDEX;
    if (!PuzzleScreen::pictures.empty()) {
        first = 0;
    } else if (SettingsStore::GetInt(GlobalConstant::TUT_COMPLETED_KEY, 0) == 0) {
        GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
        first = TutorialScreen::INDEX;
    }
    Engine::Instance().LoadScreen(first);
    if (!link.empty()) DeepLinks::Open(link);
    backend.Run();
    return 0;
}
