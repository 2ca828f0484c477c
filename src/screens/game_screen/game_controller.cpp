#include "screens/game_screen/game_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "catalogue/global_data.h"
#include "catalogue/picture_files.h"
#include "game/game_state.h"
#include "game/puzzle/puzzle_scene.h"
#include "game/services/ad_manager.h"
#include "game/store_notices.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/text.h"
#include "platform/util/util.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/screen_kit.h"
#include "screen_kit/sound_manager.h"
#include "screen_kit/transitions.h"
#include "screens/game_screen/editor_value.h"
#include "screens/game_screen/game_finished_panel.h"
#include "screens/settings/settings_controller.h"

namespace {

constexpr const char* LAYOUT = "game_screen.json";

// Width in scene units of a picture whose drawing we have not read (one opened finished).
constexpr float FINISHED_PICTURE_WIDTH = 6.0f;

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool IsAllowedAddress(const std::string& url) {
    if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://")) return true;
    return GameController::allowFileUrls && StartsWithNoCase(url, "file://");
}

// --- set-up ---

bool GameController::Bind(SceneObject* root, std::string& error) {
    const std::string layout = UiLayout::PathOf(LAYOUT);
    const auto need = [&](const char* path) { return Need(root, path, layout, error); };
    topControlPanel = need("TopBar");
    buttonBack = need("TopBar/Back");
    buttonHelp = need("TopBar/Help");
    buttonSkip = need("TopBar/Skip");
    SceneObject* bar = need("TopBar/Closeness");
    progressBar = bar ? bar->GetComponent<Slider>() : nullptr;
    SceneObject* count = need("TopBar/TriangleCount");
    triangleCount = count ? count->GetComponent<Text>() : nullptr;
    GuideContainer = need("Guide");
    finishedPanel = GameFinishedPanel::Bind(root, layout, error);
    if (!error.empty()) return false;
    if (!progressBar || !triangleCount || !finishedPanel) {
        error = layout + ": the closeness bar, triangle count or finished panel lacks its component";
        return false;
    }
    // The shared base hides these on a replay.
    pnlControlFinishedGame = finishedPanel->panel;
    buttonNext = finishedPanel->buttonNext;
    finishedPanel->thumbPath = [this] { return ThumbPath(); };
    finishedPanel->solvedInThisPlay = [this] { return gameChanged; };
    finishedPanel->onNext = [] { ScreenKit::LoadScreenBehindCover(backScreen); };
    finishedPanel->onReplay = [this] { OnReplayGame(); };
    buttonHelp->AddComponent<FadeAnimationScript>();
    GuideContainer->AddComponent<FadeAnimationScript>();

    downloadTimeoutSeconds = ValueOf(root, "downloadTimeoutSeconds", downloadTimeoutSeconds);

    const auto on = [root](const char* path, std::function<void()> f) { OnClick(root, path, std::move(f)); };
    on("TopBar/Back", [this] { OnButtonBackClicked(); });
    on("TopBar/Help", [this] { OnHelpButtonClicked(); });
    on("TopBar/Skip", [this] { OnSkipButtonClicked(); });
    return true;
}

void GameController::StartScreen() {
    instance = this;
    RotationCenter::gameController = this;
    // A video still pending when the last game screen went has no one left to answer.
    GlobalGameState::requestHelp = GlobalGameState::requestSkip = false;
    StartCoroutine(AsyncLayout());
}

Task GameController::AsyncLayout() {
    co_await Wait::FrameTime();
    finishedPanel->Layout();
    if (triangleCount) triangleCount->gameObject->activeSelf = SettingsController::ShowNumberNow();
}

void GameController::OnDestroy() {
    // Leaving the screen, or the game closing: the cloud is kept as it stands.
    SaveResume(true);
    // The screen goes with its tasks; a transfer left running would go on for nobody.
    if (download) Http::Cancel(*download);
    if (instance == this) instance = nullptr;
    if (RotationCenter::gameController == this) RotationCenter::gameController = nullptr;
}

void GameController::Update() {
    TrackResume();
    sinceResumeSaved += static_cast<float>(Engine::Instance().deltaTime());
    SaveResume(false);
    if (!rotationCenter) return;
    const float closeness = std::clamp((3 - rotationCenter->GetDeltaAngle()) / 3, 0.0f, 1.0f);
    if (progressBar && progressBar->gameObject->activeSelf) progressBar->SetValue(closeness, false);
    // The numbers while a cloud is in play: its pieces and how near the picture it is.
    if (triangleCount && triangleCount->gameObject->activeSelf) {
        triangleCount->text = gamePlaying && rotationCenter->started
                                  ? std::to_string(rotationCenter->meshCount()) + " pieces · " +
                                        std::to_string(static_cast<int>(closeness * 100)) + "% there"
                                  : std::string();
    }
}

std::string GameController::ThumbPath() const {
    return currentGameData ? FileSystem::DataPath(currentGameData->GetThumbUrl()) : std::string();
}

std::string GameController::MapPath() const {
    return currentGameData ? FileSystem::DataPath(currentGameData->GetMapUrl()) : std::string();
}

// --- loading ---

Task GameController::AsyncLoadGameData() {
    loadState = LoadState::Loading;
    DialogManager::ShowProgressDialog();
    PanelBlockTouchController::AnimateFadeIn();
    co_await Wait::Seconds(0.5);
    co_await Wait::FrameTime();
    if (!currentGameData) {
        StopLoad(GlobalConstant::ERROR_LOAD_GAME_DATA);
        co_return;
    }
    // The pack's replay opens a finished picture to be played from its scattered cloud again.
    if (GlobalGameState::requestReplay && currentGameData->isFinished) ForgetFinished();
    thumbSprite.reset();
    svgText.reset();
    const int32_t version = currentGameData->version;
    const std::string thumb = currentGameData->GetThumbUrl(), svg = currentGameData->GetMapUrl();
    // A stored file fetched for an older version of the picture is fetched again.
    if (PictureFiles::IsCurrent(thumb, version)) {
        thumbSprite = Util::CreateSprite(ThumbPath());
        // A thumbnail that does not decode is of no use: the next opening fetches it again.
        if (!IsUsable(thumbSprite)) {
            Log::Warning("game screen: " + ThumbPath() + " is no picture; deleted");
            PictureFiles::Delete(thumb);
            StopLoad(GlobalConstant::ERROR_LOAD_GAME_DATA);
            co_return;
        }
    } else {
        co_await AsyncDownload(currentGameData->thumbUrl, thumb, true);
        if (leaving) co_return;
        if (downloadFailed) {
            StopLoad(downloadMessage);
            co_return;
        }
    }
    if (!PictureFiles::IsCurrent(svg, version)) {
        co_await AsyncDownload(currentGameData->mapUrl, svg, false);
        if (leaving) co_return;
        if (downloadFailed) {
            StopLoad(downloadMessage);
            co_return;
        }
    }
    co_await Wait::FrameTime();
    co_await AsyncGameLoad();
    if (loadState == LoadState::Failed) co_return;
    loadState = LoadState::Loaded;
    co_await Wait::FrameTime();
    PanelBlockTouchController::AnimateFadeOut();
}

Task GameController::AsyncDownload(std::string url, std::string name, bool isThumbnail) {
    downloadFailed = true;
    downloadMessage = GlobalConstant::ERROR_NETWORK;
    if (!IsAllowedAddress(url)) {
        Log::Warning("game screen: refused to fetch " + url + " (only http and https addresses)");
        co_return;
    }
    HttpRequest::Options options;
    options.totalTimeoutSeconds = std::max(1L, static_cast<long>(std::lround(downloadTimeoutSeconds)));
    options.connectTimeoutSeconds = std::min(options.connectTimeoutSeconds, options.totalTimeoutSeconds);
    options.body = isThumbnail ? HttpRequest::Body::Image : HttpRequest::Body::Picture;
    download = Http::Get(url, options);
    const std::shared_ptr<HttpRequest> request = download;
    LiftTopBar(true);
    co_await *request;
    download.reset();
    LiftTopBar(false);
    if (leaving) co_return;
    // An error page is no picture: it is never stored.
    if (request->isNetworkError || request->isHttpError || request->body.empty()) {
        Log::Warning("game screen: download of " + url +
                     " failed: " + (request->error.empty() ? std::string("empty body") : request->error));
        co_return;
    }
    if (isThumbnail) {
        thumbSprite = Util::CreateSprite(request->body);
        if (!IsUsable(thumbSprite)) {
            Log::Warning("game screen: " + url + " is no picture");
            downloadMessage = GlobalConstant::ERROR_LOAD_GAME_DATA;
            co_return;
        }
    }
    if (!isThumbnail) svgText = request->text();
    downloadFailed = false;
    try {
        PictureFiles::Store(name, currentGameData->version, request->body);
    } catch (const FileError& e) {
        // A full or read-only data folder is no reason not to play: the picture is in memory, and
        // the solve tells the player that progress cannot be kept.
        Log::Error(std::string("game screen: played from memory: ") + e.what());
    }
}

void GameController::StopLoad(const char* message) {
    loadState = LoadState::Failed;
    gamePlaying = false;
    DialogManager::CloseProgressDialog();
    PanelBlockTouchController::AnimateFadeOut();
    DialogManager::ShowToast(message, 2);
    SetShown(GuideContainer, false);
    SetShown(buttonHelp, false);
    SetShown(buttonSkip, false);
    SetShown(buttonBack, true);
}

Task GameController::AsyncGameLoad() {
    co_await Wait::FrameTime();
    ResetStatusOnStartGame();
    co_await Wait::NextFrame();
    if (currentGameData->isFinished) {
        PlaceFlatPicture(thumbSprite, glm::vec3(0), FINISHED_PICTURE_WIDTH);
        if (AdManager::instance) AdManager::instance->HideBanner();
        DialogManager::CloseProgressDialog();
        rotationCenter->ShowControlButtons(0.1f);
        co_await OnGameEnd();
        SetShown(buttonBack, true);
        co_return;
    }
    co_await Wait::NextFrame();
    std::optional<ImportedPicture> picture = svgText ? ImportSvg(*svgText) : ImportPicture(MapPath());
    if (!picture) {
        // Whatever was stored is not a picture we can play: fetch it again next time.
        Log::Warning("game screen: " + MapPath() + " does not import; deleted");
        PictureFiles::Delete(currentGameData->GetMapUrl());
        StopLoad(GlobalConstant::ERROR_LOAD_GAME_DATA);
        co_return;
    }
    PlaceFlatPicture(thumbSprite, picture->bounds->bounds.center, picture->bounds->bounds.size().x);
    // A fixed start (a scripted run) or a replay starts afresh; otherwise the cloud is where the player left it.
    if (startOrientation < 0 && !GlobalGameState::requestReplay)
        rotationCenter->resumeFrom = ResumePoints::Find(currentGameData->itemID, currentGameData->version);
    rotationCenter->SplitPieces(std::move(picture->pieces), startOrientation);
    DialogManager::CloseProgressDialog();
    StartCoroutine(AsyncShowHelpButton());
}

void GameController::ShowPlayButtons(bool playing) {
    SetShown(buttonBack, playing);
    SetShown(buttonHelp, false);
    SetShown(buttonSkip, false);
}

// --- back ---

void GameController::LiftTopBar(bool lifted) {
    SceneObject* canvas = topControlPanel ? topControlPanel->parent() : nullptr;
    if (!canvas || lifted == topBarLifted) return;
    topBarLifted = lifted;
    if (lifted) {
        const auto& children = canvas->children();
        beforeTopBar.assign(children.begin(), std::find(children.begin(), children.end(), topControlPanel));
        topControlPanel->SetParent(canvas, false);
        SetShown(buttonBack, true);
        return;
    }
    // What stood above it (the cover, the dialogs, toasts since) goes above it again.
    std::vector<SceneObject*> above;
    for (SceneObject* o : canvas->children())
        if (o != topControlPanel && std::find(beforeTopBar.begin(), beforeTopBar.end(), o) == beforeTopBar.end())
            above.push_back(o);
    for (SceneObject* o : above) o->SetParent(canvas, false);
}

Task GameController::AsyncBack() {
    if (leaving) co_return;
    leaving = true;
    // A download still on its way is of no use now; its bytes are not kept.
    if (download) Http::Cancel(*download);
    LiftTopBar(false);
    co_await Wait::FrameTime();
    // The finished list on disk keeps the picture; only this process's record forgets it.
    if (gameChanged) SetFinished(false);
    ScreenKit::LoadScreenBehindCover(backScreen);
}

// --- the end of a puzzle ---

void GameController::SetFinished(bool finished) {
    if (!currentGameData) return;
    currentGameData->isFinished = finished;
    // The menu reads the record it handed over.
    if (GlobalGameState::pickedItem && GlobalGameState::pickedItem->itemID == currentGameData->itemID)
        GlobalGameState::pickedItem->isFinished = finished;
    if (finished && GlobalGameState::playGameDataFromTopPage && currentGameData->day > 0 && GlobalData::dailyDataList) {
        for (GameData& daily : GlobalData::dailyDataList->dataList)
            if (daily.itemID == currentGameData->itemID) daily.isFinished = true;
    }
}

void GameController::ForgetFinished() {
    SetFinished(false);
    // The finished list keeps a picture that is played again.
    StoreNotices::Tell(GlobalData::CacheNewGame(*currentGameData));
}

void GameController::ShowPuzzleEnd() {
    SetShown(progressBar ? progressBar->gameObject : nullptr, false);
    const auto finishedArt = [](GameFinishedPanel* panel) -> Task {
        co_await Wait::FrameTime();
        panel->Show();
    };
    if (gameChanged) {
        // Solved: the next opening is the finished picture, and a replay a new cloud.
        live.reset();
        ResumePoints::Clear(currentGameData->itemID);
        SetFinished(true);
        StoreNotices::Tell(GlobalData::CacheNewGame(*currentGameData));
        StartCoroutine(finishedArt(finishedPanel));
        finishedPanel->requestShowRateUs = true;
        if (SettingsController::AutoSwitchNow()) StartCoroutine(AsyncAutoNext());
        GlobalGameState::newGameFinished = true;
        if (AdManager::instance) AdManager::instance->HideBanner();
    } else {
        StartCoroutine(finishedArt(finishedPanel));
    }
}

// --- next and replay ---

void GameController::OnReplayGame() {
    if (!currentGameData) return;
    ForgetFinished();
    PlayAgain();
}

void GameController::GameReplay() {
    SetShown(buttonBack, true);
    SetShown(GuideContainer, true);
    finishedPanel->HideForReplay();
    PuzzleScreenController::GameReplay();
}

// --- the screen ---

bool GameScreen::Build(std::string& error) {
    RotationCenter* center = CreatePuzzleScene(true).center;

    SceneObject* ui = UiLayout::Instantiate(LAYOUT, nullptr, error);
    if (!ui) return false;
    ui->AddComponent<CanvasScaleController>();
    auto* controller = ui->AddComponent<GameController>();
    controller->rotationCenter = center;
    if (!controller->Bind(ui, error)) return false;
    return ScreenKit::Install(ui, error);
}
