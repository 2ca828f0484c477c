/*
 * Carries a puzzle screen from its first frame through load, play and solve, leaving the picture's
 * source and what follows it to the derived class. Start wires up the top bar and back, then
 * AsyncPlayGame raises the cover, takes the picked item and hands over to AsyncLoadGameData. A
 * solve arrives through GameEnd, which leads to ShowPuzzleEnd a frame later, and PlayAgain goes
 * round again. The shared flags gamePlaying and gameChanged decide what back and a pause do in
 * between.
 */
#include "screens/game_screen/puzzle_screen_controller.h"

#include <algorithm>

#include "catalogue/global_data.h"
#include "game/game_state.h"
#include "game/puzzle/picture_framing.h"
#include "game/puzzle/puzzle_scene.h"
#include "game/store_notices.h"
#include "platform/core/file_system.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/core/settings_store.h"
#include "platform/scene/components.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_group.h"
#include "screen_kit/back_navigation.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/sound_manager.h"
#include "screen_kit/transitions.h"
#include "vector_import/mesh/runtime_import.h"

// --- set-up ---

void PuzzleScreenController::Start() {
    StartScreen();
    gamePlaying = gameChanged = false;
    // The inset at the top of the screen: the safe area's origin is at the bottom left.
    const float topInset = static_cast<float>(Screen::height) - (Screen::safeY + Screen::SafeHeight());
    const Canvas* canvas = gameObject->GetComponent<Canvas>();
    // The inset is in pixels and the bar's height in canvas units. A 2000 pixel screen with a safe
    // area from 50 up to 1900 has an inset of 100 pixels.
    topPaddingSafeArea = canvas ? canvas->PixelsToUnits(std::max(topInset, 0.0f)) : 0.0f;
    // Added to the height the bar already has, so this must run once per bar.
    if (auto* rect = RectTransform::Of(topControlPanel)) rect->sizeDelta.y += topPaddingSafeArea;
    // The platform's back is the back button, whenever it could be tapped.
    if (BackNavigation::instance && buttonBack) {
        BackNavigation::instance->backButton = buttonBack->GetComponent<Button>();
        BackNavigation::instance->onBack = [this] { OnBackWithoutBackButton(); };
    }
    if (BackNavigation::instance && buttonNext) {
        if (auto* next = buttonNext->gameObject->GetComponent<Button>())
            BackNavigation::instance->defaultButtons.push_back(next);
    }
    StartCoroutine(AsyncPlayGame());
}

// The argument is ignored. Work is done only while a solve is flagged: the picture's ID and
// version are kept for a later thumbnail, and the finished list is brought in line with
// isFinished.
void PuzzleScreenController::OnApplicationPause(bool) {
    if (!currentGameData || !gameChanged) return;
    SettingsStore::SetString(GlobalConstant::REQUEST_DRAW_THUMB, std::to_string(currentGameData->itemID));
    SettingsStore::SetInt(GlobalConstant::REQUEST_DRAW_GAME_VERSION, currentGameData->version);
    StoreNotices::Tell(currentGameData->isFinished ? GlobalData::CacheNewGame(*currentGameData)
                                                   : GlobalData::RemoveFromFinished(*currentGameData));
}

// Goes straight to the load, without the fade or the picked item of AsyncPlayGame, so the derived
// load must raise its own cover.
void PuzzleScreenController::StartNewGame(const GameData& gameData, SceneObject*) {
    currentGameData = gameData;
    StartCoroutine(AsyncLoadGameData());
}

void PuzzleScreenController::RestartNewGame(const GameData& gameData, SceneObject* ignored) {
    StartNewGame(gameData, ignored);
}

// --- loading ---

Task PuzzleScreenController::AsyncPlayGame() {
    co_await Wait::FrameTime();
    DialogManager::ShowProgressDialog();
    PanelBlockTouchController::AnimateFadeIn();
    co_await Wait::Seconds(PanelBlockTouchController::FadeTime());
    // Read after the fade, so whatever is picked by then is played, replacing the earlier record.
    currentGameData = GlobalGameState::pickedItem;
    co_await AsyncLoadGameData();
}

std::optional<PuzzleScreenController::ImportedPicture> PuzzleScreenController::ImportPicture(const std::string& path) {
    return ImportSvg(ReadPictureFile(path));
}

std::optional<PuzzleScreenController::ImportedPicture> PuzzleScreenController::ImportSvg(const std::string& svg) {
    std::shared_ptr<Meshform::Mesh> bounds;
    std::optional<std::vector<MeshObject>> pieces;
    RuntimeImport::CreateMesh(svg, bounds, pieces);
    // Missing bounds fail the import too, so callers may use `bounds` unchecked once they have a
    // picture.
    if (!pieces || pieces->empty() || !bounds) return std::nullopt;
    return ImportedPicture{std::move(bounds), std::move(*pieces)};
}

// `width` is in scene units. A 512 by 256 texture at width 4 gets 128 pixels per unit and a height
// of 2; without a usable sprite the picture is framed as a square.
void PuzzleScreenController::PlaceFlatPicture(const std::shared_ptr<Sprite>& picture, glm::vec3 center, float width) {
    if (!rotationCenter || !rotationCenter->imageSR) return;
    SpriteRenderer* image = rotationCenter->imageSR;
    image->sprite = picture;
    float height = width;
    if (IsUsable(picture)) {
        // A thumbnail is smaller than the screen: smoothed, it does not show its pixels.
        picture->texture->filterMode = FilterMode::Bilinear;
        // This changes the shared sprite itself, so other holders of it see the new scale. The
        // lower limit keeps a zero width from dividing by zero.
        picture->pixelsPerUnit = static_cast<float>(picture->texture->width) / std::max(width, 1e-6f);
        height = width * static_cast<float>(picture->texture->height) / static_cast<float>(picture->texture->width);
    }
    image->gameObject->localPosition = center;
    if (Camera::main) {
        if (auto* framing = Camera::main->gameObject->GetComponent<FramePicture>()) {
            // The camera is framed again here because each picture may have another shape.
            framing->pictureSize = {width, height, 0};
            framing->Frame();
        }
    }
}

bool PuzzleScreenController::IsUsable(const std::shared_ptr<Sprite>& sprite) {
    return sprite && sprite->texture && sprite->texture->width > 0 && sprite->texture->height > 0;
}

// --- play and its end ---

void PuzzleScreenController::SetShown(SceneObject* o, bool shown) {
    // A null object is passed over, so a layout may leave out an element that is shown or hidden
    // through here.
    if (!o) return;
    o->activeSelf = shown;
    if (auto* group = o->GetComponent<UiGroup>()) {
        if (shown)
            group->Show();
        else
            group->Hide();
    }
}

void PuzzleScreenController::ResetStatusOnStartGame() {
    gamePlaying = true;
    gameChanged = false;
    SetShown(GuideContainer, true);
    ShowPlayButtons(true);
}

void PuzzleScreenController::ResetStatusOnEndGame() {
    gamePlaying = gameChanged = false;
    SetShown(GuideContainer, false);
    ShowPlayButtons(false);
}

void PuzzleScreenController::GameEnd() {
    // Set at once rather than in the coroutine, so a pause during the frame in between already
    // counts as a solve.
    gameChanged = true;
    StartCoroutine(OnGameEnd());
}

Task PuzzleScreenController::OnGameEnd() {
    co_await Wait::FrameTime();
    gamePlaying = false;
    SetShown(GuideContainer, false);
    ShowPlayButtons(false);
    ShowPuzzleEnd();
}

void PuzzleScreenController::OnButtonBackClicked() {
    SoundManager::PlayButtonClicked();
    StartCoroutine(AsyncBack());
}

// A picture solved in this play hides the back button: next is the way back then, and it keeps the
// solve. A screen with no back button at all (the tutorial) is never left by back.
void PuzzleScreenController::OnBackWithoutBackButton() {
    if (!gameChanged || gamePlaying || !buttonNext) return;
    // Goes through the button's own click, so back runs the same handler as a tap.
    if (auto* next = buttonNext->gameObject->GetComponent<Button>(); BackNavigation::Reachable(next)) next->Click();
}

// Needs both the finished panel and the next button to be set; neither is checked.
void PuzzleScreenController::GameReplay() {
    pnlControlFinishedGame->Hide();
    buttonNext->HideButton();
    gamePlaying = gameChanged = false;
}

void PuzzleScreenController::PlayAgain() {
    GameReplay();
    // Set before the coroutine starts, so the load it leads to finds the request.
    GlobalGameState::requestReplay = true;
    StartCoroutine(AsyncPlayGame());
}
