/*
 * Runs the panel shown over a solved picture, from wiring its elements to saving, sharing and
 * moving on. Bind must come first, as it fills the pointers the rest uses unchecked; Layout then
 * places the buttons. Show frames the picture in the free band, fades the message in, starts the
 * staggered buttons and may count the solve towards the rate-us dialog. Clicks start coroutines
 * that work a frame later. Saving and sharing both go through WriteShareFile, while next and
 * replay are handed to callbacks the screen lends.
 */
#include "screens/game_screen/game_finished_panel.h"

#include <algorithm>
#include <filesystem>

#include "game/puzzle/picture_framing.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/settings_store.h"
#include "platform/image/png_encoder.h"
#include "platform/os/clipboard.h"
#include "platform/os/gallery.h"
#include "platform/os/share_sheet.h"
#include "platform/scene/components.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"
#include "platform/ui/ui_system.h"
#include "platform/util/util.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/sound_manager.h"
#include "screen_kit/transitions.h"
#include "screens/game_screen/editor_value.h"
#include "screens/game_screen/finished_framing.h"
#include "screens/game_screen/function_button.h"

GameFinishedPanel* GameFinishedPanel::Bind(SceneObject* root, const std::string& layout, std::string& error) {
    const auto need = [&](const char* path) { return Need(root, path, layout, error); };
    SceneObject* anchor = need("Finished/Anchor");
    SceneObject* finished = need("Finished");
    SceneObject* message = need("Finished/Message");
    SceneObject* buttons[4] = {need("Finished/Save"), need("Finished/Share"), need("Finished/Instagram"),
                               need("Finished/Next")};
    // Checked before any component is added, so a failed bind leaves the elements as they were.
    if (!error.empty()) return nullptr;
    auto* group = finished->GetComponent<UiGroup>();
    if (!group) return nullptr;
    auto* self = finished->AddComponent<GameFinishedPanel>();
    self->panel = group;
    self->anchorObject = anchor;
    self->pnlMessage = message;
    FunctionButton** slots[4] = {&self->buttonSave, &self->buttonShare, &self->buttonInstagram, &self->buttonNext};
    for (int i = 0; i < 4; ++i) *slots[i] = buttons[i]->AddComponent<FunctionButton>();
    message->AddComponent<FadePanel>();

    self->phoneStorageFolder = ValueOf(root, "phoneStorageFolder", self->phoneStorageFolder);
    self->shareTitle = ValueOf(root, "shareTitle", self->shareTitle);
    self->shareContent = ValueOf(root, "shareContent", self->shareContent);
    self->andStoreUrl = ValueOf(root, "andStoreUrl", self->andStoreUrl);
    self->listGameFinishedDelay = ValueOf(root, "listGameFinishedDelay", self->listGameFinishedDelay);
    // RequestShowRateUs clamps its index to the list's last entry, so the list must hold at least
    // one.
    if (self->listGameFinishedDelay.empty()) self->listGameFinishedDelay = {2};

    const auto on = [root](const char* path, std::function<void()> f) { OnClick(root, path, std::move(f)); };
    on("Finished/Save", [self] { self->OnButtonSaveClicked(); });
    on("Finished/Share", [self] { self->OnButtonShareClicked(); });
    on("Finished/Instagram", [self] { self->OnInstagramClicked(); });
    on("Finished/Next", [self] { self->OnButtonNextClicked(); });
    on("Finished/Message/Hashtag", [self] { self->OnButtonCopyHashtagClicked(); });
    return self;
}

void GameFinishedPanel::FrameAbovePanel() {
    if (!Camera::main) return;
    SceneObject* camera = Camera::main->gameObject;
    auto* framing = camera->GetComponent<FinishedFraming>();
    if (!framing) framing = camera->AddComponent<FinishedFraming>();
    // The size comes from the usual framing at each call, so both framings agree on the picture
    // being played.
    if (const auto* usual = camera->GetComponent<FramePicture>()) framing->pictureSize = usual->pictureSize;
    SceneObject* message = pnlMessage;
    SceneObject* whole = panel->gameObject;
    // The band reads the boxes anew whenever it is called, so it follows a changed layout. With
    // either RectTransform missing, min and max stay as the caller set them.
    framing->band = [message, whole](glm::vec2& min, glm::vec2& max) {
        const auto* area = RectTransform::Of(whole);
        const auto* top = RectTransform::Of(message);
        if (!area || !top) return;
        const PixelBox box = area->layout().screenBox;
        // The gap is given in layout units and the boxes in pixels. At 2 pixels per unit it is 80
        // pixels: a panel from 0 to 2000 with the message's top at 700 leaves the band from 780 to
        // 1920.
        const float gap = FRAME_GAP * area->layout().unitsToPixels;
        // The message's place once shown: its box does not move with its fading.
        min = {box.min.x, top->layout().screenBox.max.y + gap};
        max = {box.max.x, box.max.y - gap};
    };
    // The layout runs first so that the boxes the band reads are current when the camera is
    // framed.
    UiSystem::Instance().Layout();
    framing->Frame();
}

void GameFinishedPanel::ReleaseFraming() {
    if (!Camera::main) return;
    if (auto* framing = Camera::main->gameObject->GetComponent<FinishedFraming>()) framing->Release();
}

void GameFinishedPanel::Show() {
    SoundManager::PlayMusicWin(2);
    FrameAbovePanel();
    panel->gameObject->activeSelf = true;
    panel->Show();
    if (auto* fade = pnlMessage->GetComponent<FadePanel>()) fade->FadeIn();
    StartCoroutine(AsyncDisplayButtons());
    // The request is used up here, so showing the panel again without a new solve doesn't count
    // twice.
    if (requestShowRateUs) {
        requestShowRateUs = false;
        RequestShowRateUs();
    }
}

// The distance is measured once, from the anchor to the Instagram button, and all four buttons get
// the same one, so they keep their places relative to each other. The cast drops the fraction: an
// anchor at -300 and a button at -520.5 give 220, and the message goes to -110.
void GameFinishedPanel::Layout() {
    const int32_t d =
        static_cast<int32_t>(anchorObject->localPosition.y - buttonInstagram->gameObject->localPosition.y);
    for (FunctionButton* b : {buttonInstagram, buttonNext, buttonSave, buttonShare}) b->UpdateDistance(d);
    pnlMessage->localPosition = {pnlMessage->localPosition.x, anchorObject->localPosition.y + 190, 0};
}

// The buttons start 0.1 seconds apart: next at once, Instagram at 0.1, share at 0.2 and save at
// 0.3.
Task GameFinishedPanel::AsyncDisplayButtons() {
    buttonNext->AnimateDisplay();
    co_await Wait::Seconds(0.1);
    buttonInstagram->AnimateDisplay();
    co_await Wait::Seconds(0.1);
    buttonShare->AnimateDisplay();
    co_await Wait::Seconds(0.1);
    buttonSave->AnimateDisplay();
}

// Shows the dialog once the solves reach the current entry of the list, then moves on to the next
// entry and stays on the last. With {2, 5} it comes at the second solve, then after every five
// more. The entry's index is kept in the settings, but the count lives in memory and starts at 0
// with each run.
void GameFinishedPanel::RequestShowRateUs() {
    totalFinishedGame += 1;
    const int32_t last = static_cast<int32_t>(listGameFinishedDelay.size()) - 1;
    const int32_t i = std::clamp(SettingsStore::GetInt(CURRENT_DELAY_FINISHED, 0), 0, last);
    // An entry of 0 would divide by zero. Skipping it leaves the count at 1 or more, so the dialog
    // stays away.
    if (listGameFinishedDelay[i] != 0) totalFinishedGame %= listGameFinishedDelay[i];
    if (totalFinishedGame != 0) return;
    if (i < last) {
        SettingsStore::SetInt(CURRENT_DELAY_FINISHED, i + 1);
        SettingsStore::Save();
    }
    DialogManager::ShowRateUsDialog(andStoreUrl);
}

// --- next and replay ---

void GameFinishedPanel::OnButtonNextClicked() {
    SoundManager::PlayButtonClicked();
    StartCoroutine(AsyncNext());
}

Task GameFinishedPanel::AsyncNext() {
    // A picture opened as already finished wasn't solved in this play, so the button offers a
    // replay instead of moving on. The callbacks must be set by then, as calling an empty
    // std::function throws.
    if (!solvedInThisPlay()) {
        DialogManager::ShowReplayDialog(onReplay);
        co_return;
    }
    co_await Wait::FrameTime();
    onNext();
}

void GameFinishedPanel::HideForReplay() {
    ReleaseFraming();
    if (auto* fade = pnlMessage->GetComponent<FadePanel>()) fade->FadeOut();
    for (FunctionButton* b : {buttonSave, buttonShare, buttonInstagram}) b->HideButton();
}

// --- save and share ---

bool GameFinishedPanel::WriteShareFile(std::string& path) {
    // A thumbnail that can't be loaded or has no width ends here, with `path` untouched.
    const std::shared_ptr<Texture> texture = Util::LoadTexture(thumbPath());
    if (!texture || texture->width <= 0) return false;
    path = FileSystem::CacheFolder() + "/" + SHARE_FILE;
    std::string error;
    if (!PngEncoder::WriteRgba(path, texture->width, texture->height, texture->pixels, error)) {
        Log::Error("game screen: " + error);
        return false;
    }
    return true;
}

void GameFinishedPanel::OnButtonSaveClicked() {
    SoundManager::PlayButtonClicked();
    StartCoroutine(AsyncSave());
}

Task GameFinishedPanel::AsyncSave() {
    co_await Wait::FrameTime();
    DialogManager::ShowProgressDialog();
    // Without the permission this save ends after asking for it, without waiting for the answer.
    // The progress dialog is closed first, since the closing call further down isn't reached.
    if (!Gallery::HasWritePermission()) {
        DialogManager::CloseProgressDialog();
        Gallery::RequestWritePermission();
        co_return;
    }
    bool saved = false;
    std::string savedPath;
    // The gallery is tried only once the share file is written; otherwise `saved` stays false and
    // no toast follows.
    if (std::string sharePath; WriteShareFile(sharePath)) {
        const std::shared_ptr<Texture> texture = Util::LoadTexture(thumbPath());
        std::string error;
        saved = Gallery::SaveImage(*texture, phoneStorageFolder, GALLERY_FILE_PATTERN, savedPath, error);
        if (saved)
            Log::Info("game screen: saved " + savedPath);
        else
            Log::Error("game screen: saving failed: " + error);
    }
    DialogManager::CloseProgressDialog();
    co_await Wait::FrameTime();
    if (saved) DialogManager::ShowToast(SavedMessage(savedPath), 2);
}

std::string GameFinishedPanel::SavedMessage(const std::string& savedPath) {
    const std::string folder = std::filesystem::path(savedPath).parent_path().string();
    // A bare file name has no parent folder, so "image_3.png" gives "Picture saved in your
    // pictures."
    return std::string(MESSAGE_SAVE_IMAGE_SUCCESS) + (folder.empty() ? std::string("your pictures") : folder) + ".";
}

void GameFinishedPanel::OnButtonShareClicked() {
    SoundManager::PlayButtonClicked();
    DialogManager::ShowProgressDialog();
    StartCoroutine(AsyncShare(""));
}

void GameFinishedPanel::OnInstagramClicked() {
    SoundManager::PlayButtonClicked();
    DialogManager::ShowProgressDialog();
    StartCoroutine(AsyncShare(INSTAGRAM_PACKAGE));
}

// The package is taken by value because the coroutine outlives the caller's temporary string. An
// empty one skips the check for an installed app. The click handlers open the progress dialog
// before starting this, so both ways out must close it.
Task GameFinishedPanel::AsyncShare(std::string targetPackage) {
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

void GameFinishedPanel::OnButtonCopyHashtagClicked() {
    Clipboard::SetText(HASHTAG);
    DialogManager::ShowToast(HASHTAG_COPIED, 1.5f);
}
