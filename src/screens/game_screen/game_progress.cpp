// The game screen and the player's progress: the cloud kept as a resume point while it is played,
// and "Next picture on its own" after a solve.
#include "catalogue/global_data.h"
#include "catalogue/resume_points.h"
#include "game/game_state.h"
#include "platform/input/keyboard.h"
#include "platform/input/pointer.h"
#include "platform/runtime/engine.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/screen_kit.h"
#include "screens/game_screen/game_controller.h"
#include "screens/game_screen/next_picture.h"
#include "screens/menu/main_menu.h"

void GameController::OnApplicationPause(bool paused) {
    PuzzleScreenController::OnApplicationPause(paused);
    if (paused) SaveResume(true);
}

void GameController::TrackResume() {
    if (!rotationCenter || !currentGameData || !gamePlaying || !rotationCenter->started || !rotationCenter->canRotate)
        return;
    // The depths stay as built: the cloud changed only if its turn did.
    const glm::quat q = rotationCenter->gameObject->localRotation;
    if (live && live->rotation == std::array<float, 4>{q.w, q.x, q.y, q.z}) return;
    ResumePoint now = rotationCenter->Snapshot();
    now.itemID = currentGameData->itemID;
    now.version = currentGameData->version;
    live = std::move(now);
    liveChanged = true;
}

void GameController::SaveResume(bool now) {
    if (!live || !liveChanged || (!now && sinceResumeSaved < RESUME_SAVE_SECONDS)) return;
    live->savedAt = ResumePoints::Now();
    ResumePoints::Save(*live);
    liveChanged = false;
    sinceResumeSaved = 0;
}

std::vector<GameData>* GameController::ListPlayedFrom() {
    if (GlobalGameState::playGameDataFromTopPage) return nullptr;
    if (GlobalGameState::selectedMenuIndex == MainMenuController::TAB_DAILY)
        return GlobalData::dailyDataList ? &GlobalData::dailyDataList->dataList : nullptr;
    return &GlobalData::ListGameData;
}

Task GameController::AsyncAutoNext() {
    std::vector<GameData>* list = ListPlayedFrom();
    const std::optional<size_t> next = list ? NextUnsolvedPicture(*list, currentGameData->itemID) : std::nullopt;
    if (!next) co_return;
    for (float waited = 0; waited < AUTO_NEXT_SECONDS;) {
        co_await Wait::NextFrame();
        // A player who touches the panel (save, share, the rate-us dialog) stays with the picture.
        if (leaving || Pointer::pressedThisFrame() || Keyboard::anyKeyPressedThisFrame() || DialogManager::DialogOpen())
            co_return;
        waited += static_cast<float>(Engine::Instance().deltaTime());
    }
    leaving = true;
    // The list shows the solved picture as finished when the menu comes back.
    for (GameData& g : *list)
        if (g.itemID == currentGameData->itemID) g.isFinished = true;
    GlobalGameState::pickedItem = (*list)[*next];
    GlobalGameState::selectedGameItemIndex = static_cast<int32_t>(*next);
    GlobalGameState::requestReplay = false;
    GlobalGameState::newGameFinished = false;
    ScreenKit::LoadScreenBehindCover(GameScreen::INDEX);
}
