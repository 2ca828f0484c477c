// The game screen's finished panel: the solved picture's message and its save, share, Instagram,
// next and replay, and now and then the rate-us dialog.
#include "screens/game_screen/game_controller.h"

#include <algorithm>

#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "game/store_notices.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/settings_store.h"
#include "platform/image/png_encoder.h"
#include "platform/os/clipboard.h"
#include "platform/os/gallery.h"
#include "platform/os/share_sheet.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_group.h"
#include "platform/util/util.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/screen_kit.h"
#include "screen_kit/sound_manager.h"
#include "screen_kit/transitions.h"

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
    ForgetFinished();
    PlayAgain();
}

void GameController::ForgetFinished() {
    SetFinished(false);
    // The finished list keeps a picture that is played again.
    StoreNotices::Tell(GlobalData::CacheNewGame(*currentGameData));
}

void GameController::GameReplay() {
    SetShown(buttonBack, true);
    SetShown(GuideContainer, true);
    if (auto* fade = pnlMessage->GetComponent<FadePanel>()) fade->FadeOut();
    for (FunctionButton* b : {buttonSave, buttonShare, buttonInstagram}) b->HideButton();
    PuzzleScreenController::GameReplay();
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
