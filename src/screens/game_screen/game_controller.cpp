#include "screens/game_screen/game_controller.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "game/puzzle/picture_framing.h"
#include "game/puzzle/puzzle_scene.h"
#include "game/services/ad_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/settings_store.h"
#include "platform/image/png_encoder.h"
#include "platform/net/http.h"
#include "platform/os/clipboard.h"
#include "platform/os/gallery.h"
#include "platform/os/share_sheet.h"
#include "platform/runtime/engine.h"
#include "platform/scene/components.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout_file.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "platform/util/util.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/screen_kit.h"
#include "screen_kit/sound_manager.h"
#include "screen_kit/transitions.h"
#include "vector_import/mesh/runtime_import.h"

namespace {

constexpr const char* LAYOUT = "game_screen.json";

// Width in scene units of a picture whose drawing we have not read (one opened finished).
constexpr float FINISHED_PICTURE_WIDTH = 6.0f;

void SetShown(SceneObject* o, bool shown) {
    if (!o) return;
    o->activeSelf = shown;
    if (auto* group = o->GetComponent<UiGroup>()) {
        if (shown)
            group->Show();
        else
            group->Hide();
    }
}

void FadeIn(SceneObject* o) {
    if (!o) return;
    o->activeSelf = true;
    if (auto* fade = o->GetComponent<FadeAnimationScript>()) fade->FadeIn();
}

void FadeOut(SceneObject* o) {
    if (auto* fade = o ? o->GetComponent<FadeAnimationScript>() : nullptr) fade->FadeOut();
}

template <typename T>
T ValueOf(const SceneObject* o, const char* name, T fallback) {
    const auto* v = o ? o->GetComponent<EditorValues>() : nullptr;
    if (!v || !v->values.contains(name)) return fallback;
    try {
        return v->values.at(name).get<T>();
    } catch (const std::exception&) {
        Log::Warning(std::string("game screen: editor value \"") + name + "\" has the wrong type");
        return fallback;
    }
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool IsUsable(const std::shared_ptr<Sprite>& sprite) {
    return sprite && sprite->texture && sprite->texture->width > 0 && sprite->texture->height > 0;
}

}  // namespace

bool IsAllowedAddress(const std::string& url) {
    if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://")) return true;
    return GameController::allowFileUrls && StartsWithNoCase(url, "file://");
}

// --- FunctionButton ---

void FunctionButton::Awake() {
    distance = ValueOf(gameObject, "distance", distance);
    duration = ValueOf(gameObject, "duration", duration);
    if (auto* button = gameObject->GetComponent<Button>()) button->onPress = [this] { OnTouchDown(); };
}

void FunctionButton::UpdateDistance(int32_t newDistance) {
    distance = newDistance;
    if (totalFrameCount > 0) moveStep = static_cast<float>(distance) / static_cast<float>(totalFrameCount);
    maxPositionY = gameObject->localPosition.y + static_cast<float>(distance);
}

void FunctionButton::AnimateDisplay() {
    // The hidden place is the one before the first slide: a second show starts from there too.
    if (!placeSaved) {
        saveInitPosition = gameObject->localPosition;
        placeSaved = true;
    }
    gameObject->localPosition = saveInitPosition;
    totalFrameCount = FramesFor(duration);
    moveStep = static_cast<float>(distance) / static_cast<float>(totalFrameCount);
    maxPositionY = gameObject->localPosition.y + static_cast<float>(distance);
    startAnimateDisplay = true;
}

void FunctionButton::HideButton() {
    startAnimateDisplay = false;
    if (placeSaved) gameObject->localPosition = saveInitPosition;
}

void FunctionButton::OnTouchDown() {
    if (auto* animator = gameObject->GetComponent<Animator>()) animator->Play("FunctionButton");
}

void FunctionButton::Update() {
    if (!startAnimateDisplay) return;
    const float y = gameObject->localPosition.y + moveStep;
    if (y >= maxPositionY) {
        gameObject->localPosition.y = maxPositionY;
        startAnimateDisplay = false;
    } else {
        gameObject->localPosition.y = y;
    }
}

// --- GameController: set-up ---

bool GameController::Bind(SceneObject* root, std::string& error) {
    const auto need = [&](const char* path) -> SceneObject* {
        SceneObject* o = UiLayout::Find(root, path);
        if (!o && error.empty()) error = UiLayout::PathOf(LAYOUT) + ": no element \"" + path + "\"";
        return o;
    };
    topControlPanel = need("TopBar");
    buttonBack = need("TopBar/Back");
    buttonHelp = need("TopBar/Help");
    buttonSkip = need("TopBar/Skip");
    SceneObject* bar = need("TopBar/Closeness");
    progressBar = bar ? bar->GetComponent<Slider>() : nullptr;
    SceneObject* count = need("TopBar/TriangleCount");
    triangleCount = count ? count->GetComponent<Text>() : nullptr;
    GuideContainer = need("Guide");
    anchorObject = need("Finished/Anchor");
    SceneObject* finished = need("Finished");
    pnlControlFinishedGame = finished ? finished->GetComponent<UiGroup>() : nullptr;
    pnlMessage = need("Finished/Message");
    SceneObject* buttons[4] = {need("Finished/Save"), need("Finished/Share"), need("Finished/Instagram"),
                               need("Finished/Next")};
    if (!error.empty()) return false;
    if (!progressBar || !triangleCount || !pnlControlFinishedGame) {
        error = UiLayout::PathOf(LAYOUT) + ": the closeness bar, triangle count or finished panel lacks its component";
        return false;
    }
    FunctionButton** slots[4] = {&buttonSave, &buttonShare, &buttonInstagram, &buttonNext};
    for (int i = 0; i < 4; ++i) *slots[i] = buttons[i]->AddComponent<FunctionButton>();
    buttonHelp->AddComponent<FadeAnimationScript>();
    GuideContainer->AddComponent<FadeAnimationScript>();
    pnlMessage->AddComponent<FadePanel>();

    phoneStorageFolder = ValueOf(root, "phoneStorageFolder", phoneStorageFolder);
    shareTitle = ValueOf(root, "shareTitle", shareTitle);
    shareContent = ValueOf(root, "shareContent", shareContent);
    andStoreUrl = ValueOf(root, "andStoreUrl", andStoreUrl);
    listGameFinishedDelay = ValueOf(root, "listGameFinishedDelay", listGameFinishedDelay);
    downloadTimeoutSeconds = ValueOf(root, "downloadTimeoutSeconds", downloadTimeoutSeconds);
    if (listGameFinishedDelay.empty()) listGameFinishedDelay = {2};

    const auto on = [root](const char* path, std::function<void()> f) {
        if (auto* b = UiLayout::Find<Button>(root, path)) b->AddListener(std::move(f));
    };
    on("TopBar/Back", [this] { OnButtonBackClicked(); });
    on("TopBar/Help", [this] { OnHelpButtonClicked(); });
    on("TopBar/Skip", [this] { OnSkipButtonClicked(); });
    on("Finished/Save", [this] { OnButtonSaveClicked(); });
    on("Finished/Share", [this] { OnButtonShareClicked(); });
    on("Finished/Instagram", [this] { OnInstagramClicked(); });
    on("Finished/Next", [this] { OnButtonNextClicked(); });
    on("Finished/Message/Hashtag", [this] { OnButtonCopyHashtagClicked(); });
    return true;
}

void GameController::Start() {
    instance = this;
    RotationCenter::gameController = this;
    gamePlaying = gameChanged = false;
    // A video still pending when the last game screen went has no one left to answer.
    GlobalGameState::requestHelp = GlobalGameState::requestSkip = false;
    StartCoroutine(AsyncFinishedLayout());
    // The inset at the top of the screen: the safe area's origin is at the bottom left.
    const float topInset = static_cast<float>(Screen::height) - (Screen::safeY + Screen::SafeHeight());
    const Canvas* canvas = gameObject->GetComponent<Canvas>();
    topPaddingSafeArea = canvas ? canvas->PixelsToUnits(std::max(topInset, 0.0f)) : 0.0f;
    if (auto* rect = RectTransform::Of(topControlPanel)) rect->sizeDelta.y += topPaddingSafeArea;
    StartCoroutine(AsyncPlayGame());
}

void GameController::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (RotationCenter::gameController == this) RotationCenter::gameController = nullptr;
}

void GameController::Update() {
    if (progressBar && progressBar->gameObject->activeSelf && rotationCenter)
        progressBar->SetValue((3 - rotationCenter->GetDeltaAngle()) / 3, false);
}

std::string GameController::ThumbPath() const {
    return currentGameData ? FileSystem::DataPath(currentGameData->GetThumbUrl()) : std::string();
}

std::string GameController::MapPath() const {
    return currentGameData ? FileSystem::DataPath(currentGameData->GetMapUrl()) : std::string();
}

void GameController::StartNewGame(const GameData& gameData, SceneObject*) {
    currentGameData = gameData;
    StartCoroutine(AsyncLoadGameData());
}

void GameController::RestartNewGame(const GameData& gameData, SceneObject* ignored) { StartNewGame(gameData, ignored); }

// --- loading ---

Task GameController::AsyncPlayGame() {
    co_await Wait::FrameTime();
    DialogManager::ShowProgressDialog();
    PanelBlockTouchController::AnimateFadeIn();
    co_await Wait::Seconds(PanelBlockTouchController::instance ? PanelBlockTouchController::instance->fadeDuration : 0);
    currentGameData = GlobalGameState::pickedItem;
    co_await AsyncLoadGameData();
}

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
    thumbSprite.reset();
    const std::string thumb = ThumbPath();
    if (FileSystem::Exists(thumb)) {
        thumbSprite = Util::CreateSprite(thumb);
        // A thumbnail that does not decode is of no use: the next opening fetches it again.
        if (!IsUsable(thumbSprite)) {
            Log::Warning("game screen: " + thumb + " is no picture; deleted");
            FileSystem::Delete(thumb);
            StopLoad(GlobalConstant::ERROR_LOAD_GAME_DATA);
            co_return;
        }
    } else {
        co_await AsyncDownload(currentGameData->thumbUrl, thumb, true);
        if (downloadFailed) {
            StopLoad(downloadMessage);
            co_return;
        }
    }
    if (!FileSystem::Exists(MapPath())) {
        co_await AsyncDownload(currentGameData->mapUrl, MapPath(), false);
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

Task GameController::AsyncDownload(std::string url, std::string path, bool isThumbnail) {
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
    const auto request = Http::Get(url, options);
    co_await *request;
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
    try {
        FileSystem::WriteAllBytes(path, request->body);
    } catch (const FileError& e) {
        Log::Error(e.what());
        downloadMessage = GlobalConstant::ERROR_LOAD_GAME_DATA;
        co_return;
    }
    downloadFailed = false;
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

void GameController::PlaceFlatPicture(glm::vec3 center, float width) {
    if (!rotationCenter || !rotationCenter->imageSR) return;
    SpriteRenderer* image = rotationCenter->imageSR;
    image->sprite = thumbSprite;
    float height = width;
    if (IsUsable(thumbSprite)) {
        // A thumbnail is smaller than the screen: smoothed, it does not show its pixels.
        thumbSprite->texture->filterMode = FilterMode::Bilinear;
        thumbSprite->pixelsPerUnit = static_cast<float>(thumbSprite->texture->width) / std::max(width, 1e-6f);
        height =
            width * static_cast<float>(thumbSprite->texture->height) / static_cast<float>(thumbSprite->texture->width);
    }
    image->gameObject->localPosition = center;
    if (Camera::main) {
        if (auto* framing = Camera::main->gameObject->GetComponent<FramePicture>()) {
            framing->pictureSize = {width, height, 0};
            framing->Frame();
        }
    }
}

Task GameController::AsyncGameLoad() {
    co_await Wait::FrameTime();
    ResetStatusOnStartGame();
    co_await Wait::NextFrame();
    if (currentGameData->isFinished) {
        PlaceFlatPicture(glm::vec3(0), FINISHED_PICTURE_WIDTH);
        if (AdManager::instance) AdManager::instance->HideBanner();
        DialogManager::CloseProgressDialog();
        rotationCenter->ShowControlButtons(0.1f);
        co_await OnGameEnd();
        SetShown(buttonBack, true);
        co_return;
    }
    co_await Wait::NextFrame();
    std::string svg;
    try {
        svg = FileSystem::ReadAllText(MapPath());
    } catch (const FileError& e) {
        Log::Error(e.what());
    }
    std::shared_ptr<Meshform::Mesh> bounds;
    std::optional<std::vector<MeshObject>> pieces;
    RuntimeImport::CreateMesh(svg, bounds, pieces);
    if (!pieces || pieces->empty() || !bounds) {
        // Whatever was stored is not a picture we can play: fetch it again next time.
        Log::Warning("game screen: " + MapPath() + " does not import; deleted");
        FileSystem::Delete(MapPath());
        StopLoad(GlobalConstant::ERROR_LOAD_GAME_DATA);
        co_return;
    }
    PlaceFlatPicture(bounds->bounds.center, bounds->bounds.size().x);
    rotationCenter->SplitPieces(std::move(*pieces), startOrientation);
    if (GlobalGameState::testMode && triangleCount)
        triangleCount->text = "Triangle count: " + std::to_string(rotationCenter->meshCount());
    DialogManager::CloseProgressDialog();
    StartCoroutine(AsyncShowHelpButton());
}

void GameController::ResetStatusOnStartGame() {
    gamePlaying = true;
    gameChanged = false;
    SetShown(buttonBack, true);
    SetShown(GuideContainer, true);
    SetShown(buttonHelp, false);
    SetShown(buttonSkip, false);
}

void GameController::ResetStatusOnEndGame() {
    gamePlaying = gameChanged = false;
    SetShown(buttonBack, false);
    SetShown(GuideContainer, false);
    SetShown(buttonHelp, false);
    SetShown(buttonSkip, false);
}

Task GameController::AsyncShowHelpButton() {
    co_await Wait::Seconds(4);
    if (!gamePlaying) co_return;
    FadeOut(GuideContainer);
    co_await Wait::Seconds(3);
    if (!gamePlaying) co_return;
    SetShown(buttonHelp, true);
    FadeIn(buttonHelp);
}

// --- help and skip ---

void GameController::AskReward(bool& flag) {
    if (!gamePlaying || flag) return;
    flag = true;
    const auto placement =
        AdManager::instance ? AdManager::instance->AdAvailable(AdManager::ADKIND_REWARD) : std::nullopt;
    if (!placement) {
        flag = false;
        DialogManager::ShowToast(GlobalConstant::ErrorRewardAdNotAvailable, 2);
        return;
    }
    // The answer may come after this screen has gone.
    GameController* self = this;
    AdManager::instance->ShowRewardAd(*placement, [self](bool result) {
        if (instance == self) {
            self->OnReward(result);
        } else {
            GlobalGameState::requestHelp = GlobalGameState::requestSkip = false;
        }
    });
}

void GameController::OnHelpButtonClicked() { AskReward(GlobalGameState::requestHelp); }

void GameController::OnSkipButtonClicked() { AskReward(GlobalGameState::requestSkip); }

void GameController::OnReward(bool result) {
    if (result && GlobalGameState::requestHelp) {
        SetShown(GuideContainer, false);
        SetShown(buttonHelp, false);
        SetShown(buttonSkip, true);
        SetShown(progressBar ? progressBar->gameObject : nullptr, true);
        GlobalGameState::requestHelp = false;
    } else if (result && GlobalGameState::requestSkip) {
        if (rotationCenter) rotationCenter->SkipPuzzle();
        GlobalGameState::requestSkip = false;
    } else {
        GlobalGameState::requestHelp = GlobalGameState::requestSkip = false;
    }
}

// --- back and the pause notice ---

void GameController::OnButtonBackClicked() {
    SoundManager::PlayButtonClicked();
    StartCoroutine(AsyncBack());
}

Task GameController::AsyncBack() {
    co_await Wait::FrameTime();
    // The finished list on disk keeps the picture; only this process's record forgets it.
    if (gameChanged) SetFinished(false);
    ScreenKit::LoadScreenBehindCover(backScreen);
}

void GameController::OnApplicationPause(bool) {
    if (!currentGameData || !gameChanged) return;
    SettingsStore::SetString(GlobalConstant::REQUEST_DRAW_THUMB, std::to_string(currentGameData->itemID));
    SettingsStore::SetInt(GlobalConstant::REQUEST_DRAW_GAME_VERSION, currentGameData->version);
    if (!currentGameData->isFinished)
        GlobalData::RemoveFromFinished(*currentGameData);
    else
        GlobalData::CacheNewGame(*currentGameData);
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

void GameController::GameEnd() {
    gameChanged = true;
    StartCoroutine(OnGameEnd());
}

Task GameController::OnGameEnd() {
    co_await Wait::FrameTime();
    gamePlaying = false;
    SetShown(buttonBack, false);
    SetShown(GuideContainer, false);
    SetShown(progressBar ? progressBar->gameObject : nullptr, false);
    SetShown(buttonSkip, false);
    SetShown(buttonHelp, false);
    const auto finishedArt = [](GameController* self) -> Task {
        co_await Wait::FrameTime();
        self->ShowFinishedPanel();
    };
    if (gameChanged) {
        SetFinished(true);
        GlobalData::CacheNewGame(*currentGameData);
        StartCoroutine(finishedArt(this));
        requestShowRateUs = true;
        GlobalGameState::newGameFinished = true;
        if (AdManager::instance) AdManager::instance->HideBanner();
    } else {
        StartCoroutine(finishedArt(this));
    }
}

void GameController::ShowFinishedPanel() {
    SoundManager::PlayMusicWin(2);
    pnlControlFinishedGame->gameObject->activeSelf = true;
    pnlControlFinishedGame->Show();
    if (auto* fade = pnlMessage->GetComponent<FadePanel>()) fade->FadeIn();
    StartCoroutine(AsyncDisplayButtons());
    if (requestShowRateUs) {
        requestShowRateUs = false;
        RequestShowRateUs();
    }
}

Task GameController::AsyncFinishedLayout() {
    co_await Wait::FrameTime();
    const int32_t d =
        static_cast<int32_t>(anchorObject->localPosition.y - buttonInstagram->gameObject->localPosition.y);
    for (FunctionButton* b : {buttonInstagram, buttonNext, buttonSave, buttonShare}) b->UpdateDistance(d);
    pnlMessage->localPosition = {pnlMessage->localPosition.x, anchorObject->localPosition.y + 190, 0};
    if (!GlobalGameState::testMode && triangleCount) triangleCount->gameObject->activeSelf = false;
}

Task GameController::AsyncDisplayButtons() {
    buttonNext->AnimateDisplay();
    co_await Wait::Seconds(0.1);
    buttonInstagram->AnimateDisplay();
    co_await Wait::Seconds(0.1);
    buttonShare->AnimateDisplay();
    co_await Wait::Seconds(0.1);
    buttonSave->AnimateDisplay();
}

void GameController::RequestShowRateUs() {
    totalFinishedGame += 1;
    const int32_t last = static_cast<int32_t>(listGameFinishedDelay.size()) - 1;
    const int32_t i = std::clamp(SettingsStore::GetInt(CURRENT_DELAY_FINISHED, 0), 0, last);
    if (listGameFinishedDelay[i] != 0) totalFinishedGame %= listGameFinishedDelay[i];
    if (totalFinishedGame != 0) return;
    if (i < last) {
        SettingsStore::SetInt(CURRENT_DELAY_FINISHED, i + 1);
        SettingsStore::Save();
    }
    DialogManager::ShowRateUsDialog(andStoreUrl);
}

// --- next and replay ---

void GameController::OnButtonNextClicked() {
    SoundManager::PlayButtonClicked();
    StartCoroutine(AsyncNext());
}

Task GameController::AsyncNext() {
    if (!gameChanged) {
        DialogManager::ShowReplayDialog([this] { OnReplayGame(); });
        co_return;
    }
    co_await Wait::FrameTime();
    ScreenKit::LoadScreenBehindCover(backScreen);
}

void GameController::OnReplayGame() {
    if (!currentGameData) return;
    SetFinished(false);
    GlobalData::CacheNewGame(*currentGameData);
    GameReplay();
    GlobalGameState::requestReplay = true;
    StartCoroutine(AsyncPlayGame());
}

void GameController::GameReplay() {
    SetShown(buttonBack, true);
    SetShown(GuideContainer, true);
    pnlControlFinishedGame->Hide();
    if (auto* fade = pnlMessage->GetComponent<FadePanel>()) fade->FadeOut();
    for (FunctionButton* b : {buttonSave, buttonShare, buttonInstagram, buttonNext}) b->HideButton();
    gamePlaying = gameChanged = false;
}

// --- save and share ---

bool GameController::WriteShareFile(std::string& path) {
    const std::shared_ptr<Texture> texture = Util::LoadTexture(ThumbPath());
    if (!texture || texture->width <= 0) return false;
    path = FileSystem::CacheFolder() + "/" + SHARE_FILE;
    std::string error;
    if (!PngEncoder::WriteRgba(path, texture->width, texture->height, texture->pixels, error)) {
        Log::Error("game screen: " + error);
        return false;
    }
    return true;
}

void GameController::OnButtonSaveClicked() {
    SoundManager::PlayButtonClicked();
    StartCoroutine(AsyncSave());
}

Task GameController::AsyncSave() {
    co_await Wait::FrameTime();
    DialogManager::ShowProgressDialog();
    if (!Gallery::HasWritePermission()) {
        DialogManager::CloseProgressDialog();
        Gallery::RequestWritePermission();
        co_return;
    }
    bool saved = false;
    if (std::string sharePath; WriteShareFile(sharePath)) {
        const std::shared_ptr<Texture> texture = Util::LoadTexture(ThumbPath());
        std::string savedPath, error;
        saved = Gallery::SaveImage(*texture, phoneStorageFolder, GALLERY_FILE_PATTERN, savedPath, error);
        if (saved)
            Log::Info("game screen: saved " + savedPath);
        else
            Log::Error("game screen: saving failed: " + error);
    }
    DialogManager::CloseProgressDialog();
    co_await Wait::FrameTime();
    if (saved) DialogManager::ShowToast(MESSAGE_SAVE_IMAGE_SUCCESS, 2);
}

void GameController::OnButtonShareClicked() {
    SoundManager::PlayButtonClicked();
    DialogManager::ShowProgressDialog();
    StartCoroutine(AsyncShare(""));
}

void GameController::OnInstagramClicked() {
    SoundManager::PlayButtonClicked();
    DialogManager::ShowProgressDialog();
    StartCoroutine(AsyncShare(INSTAGRAM_PACKAGE));
}

Task GameController::AsyncShare(std::string targetPackage) {
    co_await Wait::FrameTime();
    if (!targetPackage.empty() && !ShareSheet::IsAppInstalled(targetPackage)) {
        co_await Wait::FrameTime();
        DialogManager::CloseProgressDialog();
        DialogManager::ShowToast(MESSAGE_INSTAGRAM_NOT_EXISTED, 2);
        co_return;
    }
    if (std::string path; WriteShareFile(path)) {
        std::string error;
        if (!ShareSheet::Share({path, shareTitle, shareContent, targetPackage}, error))
            Log::Error("game screen: sharing failed: " + error);
    }
    DialogManager::CloseProgressDialog();
}

void GameController::OnButtonCopyHashtagClicked() {
    Clipboard::SetText(HASHTAG);
    DialogManager::ShowToast(HASHTAG_COPIED, 1.5f);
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
