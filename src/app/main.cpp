// shardlume: the game in a window. A first plain launch plays the tutorial, then the main menu opens on the
// catalogue; `--puzzle FILE.svg` plays one picture (the demo pictures of assets/pictures/ follow). `--play-record
// FILE.json` opens the game screen on one catalogue record; its back and next lead to the demo pictures.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/deep_link_launch.h"
#include "app/launch_flags.h"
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

}  // namespace

int main(int argc, char** argv) {
    // The import's defaults (quiet logging), set once for every picture and sprite of the run.
    if (!Meshform::GlobalSettings::current)
        Meshform::GlobalSettings::current = std::make_shared<Meshform::GlobalSettings>();
    DesktopBackend::Options options;
    std::vector<std::string> rest;
    std::string error;
    if (!DesktopBackend::ParseArguments(argc, argv, options, rest, error)) return Usage(error);
    LaunchFlags launch;
    if (!LaunchFlags::Take(rest, launch, error)) return Usage(error);
    if (!launch.Apply(std::getenv("SHARDLUME_CATALOGUE"), error)) return Usage(error);
    if (!launch.WriteSettings(error)) {
        std::fprintf(stderr, "shardlume: %s\n", error.c_str());
        return 1;
    }
    bool gallery = false, sampleVideo = false, onePicture = false;
    std::string record, link;
    for (size_t i = 0; i < rest.size(); ++i) {
        const std::string& a = rest[i];
        const bool hasValue = i + 1 < rest.size();
        if (a == "--puzzle" && hasValue) {
            PuzzleScreen::pictures = {rest[++i]};
            onePicture = true;
        } else if (a == "--play-record" && hasValue) {
            record = rest[++i];
            GameController::allowFileUrls = true;
        } else if (a == "--tutorial-index" && hasValue) {
            PuzzleScreen::tutorialIndex = GameController::startOrientation = std::atoi(rest[++i].c_str());
        } else if (a == "--sample-video") {
            sampleVideo = true;
        } else if (a == "--ui-gallery") {
            gallery = true;
        } else if (a == "--list-feed" && hasValue) {
            ListFeedScreen::feed = rest[++i];
        } else if (a == "--seed" && hasValue) {
            Random::Seed(static_cast<unsigned>(std::strtoul(rest[++i].c_str(), nullptr, 10)));
        } else if (link.empty() && !a.starts_with("-")) {
            link = a;
        } else {
            return Usage("unknown argument " + a);
        }
    }
    if (!record.empty() && gallery) return Usage("--play-record and --ui-gallery exclude each other");
    if (PuzzleScreen::pictures.size() == 1) {
        if (std::string problem; !CheckPicture(PuzzleScreen::pictures[0], problem)) {
            std::fprintf(stderr, "shardlume: %s\n", problem.c_str());
            return 1;
        }
    }
    if (!record.empty()) {
        if (std::string problem; !ReadRecord(record, problem)) {
            std::fprintf(stderr, "shardlume: %s\n", problem.c_str());
            return 1;
        }
    }
    const bool listFeed = !ListFeedScreen::feed.empty();
    // Only a plain launch is a phone's first start: the other modes open what they were asked for.
    const bool plain = !gallery && !sampleVideo && !onePicture && !listFeed && record.empty();
    if (PuzzleScreen::pictures.empty() && !gallery && !listFeed && !plain) PuzzleScreen::pictures = DemoPictures();
    if (PuzzleScreen::pictures.empty() && !gallery && !listFeed && record.empty() && !plain)
        return Usage("no picture: give --puzzle FILE.svg or run from the repository");

    if (const std::optional<int> handedOver = DeepLinkLaunch::Start(link)) return *handedOver;
    DesktopBackend backend;
    if (!backend.Open(options, error)) {
        std::fprintf(stderr, "shardlume: %s\n", error.c_str());
        return 1;
    }
    Audio::SetBackend(std::make_unique<DeferredAudio>());
    InstallDesktopServices();
    Canvas::tablet = Util::IsTablet();
    // The puzzle screen has no UI yet: there a missing sprite manifest is only worth a line.
    if (!SvgSprites::Install(error)) {
        if (gallery || listFeed || plain) {
            std::fprintf(stderr, "shardlume: %s\n", error.c_str());
            return 1;
        }
        Log::Warning(error);
    }
    // A layout that does not read stops the game with the file and the element it is about.
    std::string layoutError;
    int firstScreen = 0;
    if (listFeed) {
        // Its own index, so the menu can take screen 0 later without this flag changing.
        firstScreen = ListFeedScreen::INDEX;
        Engine::Instance().RegisterScreen(ListFeedScreen::INDEX,
                                          [&layoutError] { ListFeedScreen::Build(layoutError); });
    } else if (gallery) {
        Engine::Instance().RegisterScreen(0, [&layoutError] { UiGallery::Build(layoutError); });
        Engine::Instance().RegisterScreen(SettingsScreen::INDEX, [&layoutError] {
            if (!SettingsScreen::Build(layoutError)) Log::Error(layoutError);
        });
    } else {
        if (plain)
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
    // Every launch schedules the daily reminder and reports the activation; the ad service starts.
    if (std::string servicesError; !AppServices::Start(servicesError)) Log::Warning(servicesError);
    if (sampleVideo) Scene::Current().CreateObject("SampleVideoRequest")->AddComponent<SampleVideoRequest>();
    if (!record.empty()) firstScreen = GameScreen::INDEX;
    if (plain && SettingsStore::GetInt(GlobalConstant::TUT_COMPLETED_KEY, 0) == 0) {
        GlobalGameState::gameMode = GlobalGameState::GameMode::Tutorial;
        firstScreen = TutorialScreen::INDEX;
    }
    Engine::Instance().LoadScreen(firstScreen);
    if (!layoutError.empty()) {
        std::fprintf(stderr, "shardlume: %s\n", layoutError.c_str());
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
