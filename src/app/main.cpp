// shardlume: the game in a window. A first plain launch plays the tutorial, then the main menu opens on the
// catalogue; `--puzzle FILE.svg` plays one picture (the demo pictures of assets/pictures/ follow). `--play-record
// FILE.json` opens the game screen on one catalogue record; its back and next lead to the demo pictures.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/deep_link_launch.h"
#include "app/launch_flags.h"
#include "app/progress_flags.h"
#include "app/puzzle_screen.h"
#include "app/svg_sprites.h"
#include "app/ui_gallery.h"
#include "game/game_state.h"
#include "game/services/ad_manager.h"
#include "game/services/app_services.h"
#include "platform/backends/sdl_gl/desktop_backend.h"
#include "platform/backends/sdl_gl/desktop_services.h"
#include "platform/backends/sdl_gl/sdl_audio.h"
#include "platform/backends/sdl_gl/sdl_url_opener.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/screen.h"
#include "platform/core/settings_store.h"
#include "platform/os/ad_network.h"
#include "platform/os/sample_video_network.h"
#include "platform/runtime/engine.h"
#include "platform/ui/canvas.h"
#include "platform/util/util.h"
#include "screens/game_screen/game_controller.h"
#include "screens/game_screen/tut_controller.h"
#include "screens/menu/list_feed_screen.h"
#include "screens/menu/main_menu.h"
#include "screens/settings/settings_screen.h"
#include "vector_import/mesh/runtime_import.h"
#include "vector_import/reader/global_settings.h"

namespace {

int Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "shardlume: %s\nusage: shardlume [--puzzle FILE.svg | --play-record FILE.json | --ui-gallery] "
                 "[--tutorial-index K] [--seed N] "
                 "[--frames N]\n"
                 "       [--list-feed FILE.json|URL] [--catalogue BASE] [--today yyyyMMdd] [--set KEY=VALUE ...]\n"
                 "       [--screenshot FILE.png [--screenshot-frame N]] [--script FILE] [--size WxH] [--fixed-step S]\n"
                 "       [--dump-ui FILE.json] [--sample-video] [LINK]\n"
                 "  --catalogue BASE   the catalogue's http://, https:// or file:// address or folder (also\n"
                 "                     SHARDLUME_CATALOGUE; the flag wins); default: the demo catalogue\n"
                 "  --today yyyyMMdd   plays that calendar day; the time of day runs on\n"
                 "  --set KEY=VALUE    writes a settings key first (an integer when VALUE is one, else text);\n"
                 "                     --set TUT_COMPLETED_KEY=1 skips the tutorial\n"
                 "  LINK               a bonus link, shardlume://NAME?id=N (to the game running, if one is)\n",
                 problem.c_str());
    return 2;
}

std::vector<std::string> DemoPictures() {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FileSystem::AssetsFolder() + "/pictures", error)) {
        if (entry.path().extension() == ".svg") found.push_back(entry.path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// `--sample-video`: asks for a rewarded video as soon as one is ready, as the game screen's help
// button will, and logs the answer.
class SampleVideoRequest : public AppWideComponent<SampleVideoRequest> {
public:
    void Update() override {
        if (asked || !AdManager::instance) return;
        const auto placement = AdManager::instance->AdAvailable(AdManager::ADKIND_REWARD);
        if (!placement) return;
        asked = true;
        Log::Info("sample video: playing a " + placement->adProvider + " video");
        AdManager::instance->ShowRewardAd(*placement, [](bool rewarded) {
            Log::Info(rewarded ? "sample video: reward granted" : "sample video: no reward");
        });
    }

private:
    bool asked = false;
};

void InstallDesktopServices() {
    Application::SetUrlOpener(std::make_unique<SdlUrlOpener>());
    Gallery::SetBackend(std::make_unique<DesktopGallery>());
    ShareSheet::SetBackend(std::make_unique<DesktopShareSheet>());
    Clipboard::SetBackend(std::make_unique<SdlClipboard>());
    Notifications::SetBackend(std::make_unique<DesktopNotifications>());
    SocialKit::SetBackend(std::make_unique<DesktopSocialKit>());
    for (const char* provider :
         {AdManager::PROVIDER_ADMOB, AdManager::PROVIDER_CHARTBOOST, AdManager::PROVIDER_COLONY}) {
        AdNetworks::Install(provider, std::make_unique<SampleVideoNetwork>(provider));
    }
}

// A picture given on the command line must be one we can play: an empty window helps nobody.
bool CheckPicture(const std::string& path, std::string& problem) {
    std::string svg;
    try {
        svg = FileSystem::ReadAllText(path);
    } catch (const FileError& e) {
        problem = e.what();
        return false;
    }
    std::shared_ptr<Meshform::Mesh> bounds;
    std::optional<std::vector<MeshObject>> pieces;
    RuntimeImport::CreateMesh(svg, bounds, pieces);
    if (!pieces || pieces->empty()) {
        problem = path + ": not a picture that can be played (no triangles could be imported)";
        return false;
    }
    return true;
}

bool ReadRecord(const std::string& path, std::string& problem) {
    try {
        GlobalGameState::pickedItem = FromJson<GameData>(FileSystem::ReadAllText(path));
    } catch (const FileError& e) {
        problem = e.what();
        return false;
    } catch (const RecordFormatError& e) {
        problem = path + ": " + e.what();
        return false;
    }
    return true;
}

// What the command line asks for: the backend's options, the mode and what it opens.
struct Launch {
    DesktopBackend::Options options;
    bool gallery = false, sampleVideo = false, onePicture = false, listFeed = false;
    // No mode asked for: a phone's first start.
    bool plain = false;
    std::string record, link;
};

// Reports a failure that is no fault of the command line's form.
int Fail(const std::string& problem) {
    std::fprintf(stderr, "shardlume: %s\n", problem.c_str());
    return 1;
}

// The flags left over once the backend and the launch flags took theirs: the mode and its picture.
std::optional<int> TakeModeFlags(const std::vector<std::string>& rest, Launch& launch) {
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        const bool hasValue = i + 1 < rest.size();
        if (a == "--puzzle" && hasValue) {
            PuzzleScreen::pictures = {rest[++i]};
            launch.onePicture = true;
        } else if (a == "--play-record" && hasValue) {
            launch.record = rest[++i];
            GameController::allowFileUrls = true;
        } else if (a == "--tutorial-index" && hasValue) {
            PuzzleScreen::tutorialIndex = GameController::startOrientation = std::atoi(rest[++i].c_str());
        } else if (a == "--sample-video") {
            launch.sampleVideo = true;
        } else if (a == "--ui-gallery") {
            launch.gallery = true;
        } else if (a == "--list-feed" && hasValue) {
            ListFeedScreen::feed = rest[++i];
        } else if (a == "--seed" && hasValue) {
            Random::Seed(static_cast<unsigned>(std::strtoul(rest[++i].c_str(), nullptr, 10)));
        } else if (launch.link.empty() && !a.starts_with("-")) {
            launch.link = a;
        } else {
            return Usage("unknown argument " + a);
        }
    }
    return std::nullopt;
}

// Reads the whole command line and sets up the world it names (catalogue, day, settings); an exit
// status when the run stops here.
std::optional<int> ParseFlags(int argc, char** argv, Launch& launch) {
    std::vector<std::string> rest;
    std::string error;
    if (!DesktopBackend::ParseArguments(argc, argv, launch.options, rest, error)) return Usage(error);
    LaunchFlags flags;
    if (!LaunchFlags::Take(rest, flags, error)) return Usage(error);
    if (!flags.Apply(std::getenv("SHARDLUME_CATALOGUE"), error)) return Usage(error);
    if (!flags.WriteSettings(error)) return Fail(error);
    return TakeModeFlags(rest, launch);
}

// Settles the mode and checks what it plays before any window opens; an exit status when it
// cannot run.
std::optional<int> PickMode(Launch& launch) {
    if (!launch.record.empty() && launch.gallery) return Usage("--play-record and --ui-gallery exclude each other");
    if (PuzzleScreen::pictures.size() == 1) {
        if (std::string problem; !CheckPicture(PuzzleScreen::pictures[0], problem)) return Fail(problem);
    }
    if (!launch.record.empty()) {
        if (std::string problem; !ReadRecord(launch.record, problem)) return Fail(problem);
    }
    launch.listFeed = !ListFeedScreen::feed.empty();
    // Only a plain launch is a phone's first start: the other modes open what they were asked for.
    launch.plain =
        !launch.gallery && !launch.sampleVideo && !launch.onePicture && !launch.listFeed && launch.record.empty();
    const bool needsPictures = !launch.gallery && !launch.listFeed && !launch.plain;
    if (PuzzleScreen::pictures.empty() && needsPictures) PuzzleScreen::pictures = DemoPictures();
    if (PuzzleScreen::pictures.empty() && needsPictures && launch.record.empty())
        return Usage("no picture: give --puzzle FILE.svg or run from the repository");
    return std::nullopt;
}

// The screens of the mode; a layout that does not read leaves its reason in `layoutError`, which
// must outlive the run (the builders run again on every screen change).
void RegisterScreens(const Launch& launch, std::string& layoutError) {
    if (launch.listFeed) {
        Engine::Instance().RegisterScreen(ListFeedScreen::INDEX,
                                          [&layoutError] { ListFeedScreen::Build(layoutError); });
    } else if (launch.gallery) {
        Engine::Instance().RegisterScreen(0, [&layoutError] { UiGallery::Build(layoutError); });
        Engine::Instance().RegisterScreen(SettingsScreen::INDEX, [&layoutError] {
            if (!SettingsScreen::Build(layoutError)) Log::Error(layoutError);
        });
    } else {
        if (launch.plain)
            Engine::Instance().RegisterScreen(MainMenuScreen::INDEX, [&layoutError] {
                if (!MainMenuScreen::Build(layoutError)) Log::Error(layoutError);
            });
        else
            Engine::Instance().RegisterScreen(0, PuzzleScreen::Build);
        Engine::Instance().RegisterScreen(GameScreen::INDEX, [&layoutError] {
            if (!GameScreen::Build(layoutError)) Log::Error(layoutError);
        });
        Engine::Instance().RegisterScreen(TutorialScreen::INDEX, [&layoutError] {
            if (!TutorialScreen::Build(layoutError)) Log::Error(layoutError);
        });
    }
}

int FirstScreen(const Launch& launch) {
    int firstScreen = 0;
    // Its own index, so the menu can take screen 0 later without this flag changing.
    if (launch.listFeed) firstScreen = ListFeedScreen::INDEX;
    if (!launch.record.empty()) firstScreen = GameScreen::INDEX;
    if (launch.plain && SettingsStore::GetInt(GlobalConstant::TUT_COMPLETED_KEY, 0) == 0) {
        GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
        firstScreen = TutorialScreen::INDEX;
    }
    return firstScreen;
}

// The tablet test looks at the widest area a tablet's layouts take; a window that is no tablet's
// shows the game as a phone-shaped column (the whole window when it is a phone's shape or narrower).
// The bare puzzle screen has no layout: its picture takes the whole window.
void ChooseLayoutShape(const Launch& launch) {
    const bool bareScene =
        !launch.plain && !launch.gallery && !launch.listFeed && !launch.sampleVideo && launch.record.empty();
    Screen::maxAspect = bareScene ? 0 : Screen::TABLET_ASPECT;
    Screen::FitArea(Screen::windowWidth, Screen::windowHeight);
    Canvas::tablet = Util::IsTablet();
    if (!bareScene) Screen::maxAspect = Canvas::tablet ? Screen::TABLET_ASPECT : Screen::PHONE_ASPECT;
    Screen::FitArea(Screen::windowWidth, Screen::windowHeight);
}

// Opens the window, starts the services and the first screen, and runs until the window closes.
int Run(const Launch& launch) {
    if (const std::optional<int> handedOver = DeepLinkLaunch::Start(launch.link)) return *handedOver;
    DesktopBackend backend;
    std::string error;
    DesktopBackend::Options options = launch.options;
    options.placeFile = FileSystem::DataPath("window.json");
    if (!backend.Open(options, error)) return Fail(error);
    Audio::SetBackend(std::make_unique<DeferredAudio>());
    InstallDesktopServices();
    ChooseLayoutShape(launch);
    // The puzzle screen has no UI yet: there a missing sprite manifest is only worth a line.
    if (!SvgSprites::Install(error)) {
        if (launch.gallery || launch.listFeed || launch.plain) return Fail(error);
        Log::Warning(error);
    }
    // A layout that does not read stops the game with the file and the element it is about.
    std::string layoutError;
    RegisterScreens(launch, layoutError);
    // Every launch schedules the daily reminder and reports the activation; the ad service starts.
    if (std::string servicesError; !AppServices::Start(servicesError)) Log::Warning(servicesError);
    if (launch.sampleVideo) Scene::Current().CreateObject("SampleVideoRequest")->AddComponent<SampleVideoRequest>();
    Engine::Instance().LoadScreen(FirstScreen(launch));
    if (!layoutError.empty()) {
        Fail(layoutError);
        Engine::Instance().Reset();
        backend.Close();
        return 1;
    }
    const int status = backend.Run();
    Engine::Instance().Reset();
    AdNetworks::RemoveAll();
    Audio::SetBackend(nullptr);
    backend.Close();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // The import's defaults (quiet logging), set once for every picture and sprite of the run.
    if (!Meshform::GlobalSettings::current)
        Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    if (const std::optional<int> status = RunProgressFlags({argv + std::min(argc, 1), argv + argc})) return *status;
    Launch launch;
    if (const std::optional<int> status = ParseFlags(argc, argv, launch)) return *status;
    if (const std::optional<int> status = PickMode(launch)) return *status;
    return Run(launch);
}
