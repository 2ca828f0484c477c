// From the main menu into a picture: a tapped cell rolls, the screen fades, the list and the pager
// let their cells go and the game screen loads.
#include "catalogue/catalogue_base.h"
#include "game/game_state.h"
#include "platform/ui/ui_group.h"
#include "screen_kit/dialogs.h"
#include "screen_kit/screen_kit.h"
#include "screen_kit/sound_manager.h"
#include "screen_kit/transitions.h"
#include "screens/game_screen/game_controller.h"
#include "screens/menu/main_menu.h"
#include "screens/menu/pack_controller.h"
#include "screens/menu/top_page_pager.h"

void MainMenuController::OnItemSelected(int32_t itemIndex, SceneObject* cell) {
    auto* source = cell ? cell->GetComponent<ItemDataSource>() : nullptr;
    if (!source) return;
    const GameData g = source->gameData;
    switch (g.itemKind) {
        case GameData::ITEM_KIND_PACK:
            // Back from one of its pictures, the list returns to the pack.
            GlobalGameState::selectedGameItemIndex = itemIndex;
            if (packController && !packController->loading() && !packController->enableScroll) {
                SetShown(packController->gameObject->GetComponent<UiGroup>(), true);
                packController->OpenNewPack(g);
            }
            SoundManager::PlayMusicOpenImage();
            return;
        case GameData::ITEM_KIND_PURCHASE: SoundManager::PlayMusicOpenImage(); return;
        // A header row is no picture.
        case GameData::ITEM_KIND_MONTH: return;
        default: break;
    }
    if (panelBlock2) panelBlock2->activeSelf = true;
    source->PrePlayAnimation();
    cacheItemSelected = cell;
    cachedItemIndex = itemIndex;
    GlobalGameState::selectedGameItemIndex = itemIndex;
    GlobalGameState::pickedItem = g;
    GlobalGameState::requestReplay = false;
    GlobalGameState::playGameDataFromTopPage = false;
    StartCoroutine(AsyncPlayGame(1));
    SoundManager::PlayMusicOpenImage();
}

Task MainMenuController::AsyncPlayGame(float delay) {
    co_await Wait::Seconds(delay);
    DialogManager::ShowProgressDialog();
    PanelBlockTouchController::AnimateFadeIn();
    GlobalGameState::newGameFinished = false;
    co_await Wait::Seconds(PanelBlockTouchController::FadeTime());
    if (verticalListView) {
        verticalListView->DisableScrollHandler();
        verticalListView->Clean();
    }
    co_await Wait::NextFrame();
    if (snapPagerController) snapPagerController->Clean();
    co_await Wait::NextFrame();
    // A catalogue on this device's files has its pictures there too.
    GameController::allowFileUrls = CatalogueBase::IsLocal();
    GameController::backScreen = MainMenuScreen::INDEX;
    ScreenKit::LoadScreenNow(GameScreen::INDEX);
}

// Every way into a picture goes through the menu's play task.
void MainMenuController::RouteGameStarts() {
    SnapPagerController::playGame = [] {
        // A card opens its picture as it is; a replay asked for earlier is not this one's.
        GlobalGameState::requestReplay = false;
        if (MainMenuController::instance)
            MainMenuController::instance->StartCoroutine(MainMenuController::instance->AsyncPlayGame(0));
    };
    PackController::playPicture = [](const GameData&) {
        if (!MainMenuController::instance) return;
        GlobalGameState::requestReplay = false;
        GlobalGameState::playGameDataFromTopPage = false;
        MainMenuController::instance->StartCoroutine(MainMenuController::instance->AsyncPlayGame(0));
    };
    PanelContinueController::playGame = [](float delay) {
        if (MainMenuController::instance)
            MainMenuController::instance->StartCoroutine(MainMenuController::instance->AsyncPlayGame(delay));
    };
}
